#pragma once

#include <juce_core/juce_core.h>

// Where --plot puts a file's picture: in the chosen folder, named after the input file ("song.wav"
// gives "song.png"), and never over a file that is there already: "song-2.png", "song-3.png" and
// so on, each name taken only if no one holds it at that moment.
namespace plotfiles
{
    // Writes `data` to the first free name; the file written, or an error text.
    juce::Result writeNew (const juce::File& folder, const juce::String& inputPath, const juce::MemoryBlock& data,
                           juce::File& written);
}
