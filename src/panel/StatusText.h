#pragma once

#include <juce_core/juce_core.h>

// The line under the file table: "Measuring 3 of 12..." while files are measured (three of the
// twelve queued since the last CLEAR ALL are finished; several are measured at once), otherwise
// the number of rows ("1 file measured.", "No files loaded.").
juce::String statusText (bool running, int rows, int finishedCount, int queuedTotal);
