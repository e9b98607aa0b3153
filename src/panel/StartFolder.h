#pragma once

#include <juce_core/juce_core.h>

// Where the LOAD dialog opens: the folder of the last LOAD while it still exists, otherwise the
// user's music folder, otherwise the home folder.
juce::File chooseStartFolder (const juce::String& lastFolder);
