#pragma once

#include <juce_core/juce_core.h>

// The line under the file table: "Measuring 3 of 12..." while the worker runs,
// otherwise the number of rows ("1 file measured.", "No files loaded.").
juce::String statusText (bool running, int rows, int measuredCount, int queuedTotal);
