#pragma once

#include <juce_core/juce_core.h>

// Where the LOAD dialog opens: the folder of the last LOAD while it still exists, otherwise the
// music folder when it exists, otherwise the home folder.
juce::File chooseStartFolder (const juce::String& lastFolder, const juce::File& musicFolder, const juce::File& homeFolder);

// The same with the user's own music and home folders.
juce::File chooseStartFolder (const juce::String& lastFolder);
