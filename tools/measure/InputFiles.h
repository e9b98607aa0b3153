#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// The files the command line names, in order: a file as given (whether or not it exists, so that
// it is reported), a folder as the audio files in it and its subfolders.
namespace inputfiles
{
    struct Found
    {
        std::vector<juce::String> paths;
        juce::StringArray problems;   // folders that held no audio file or could not be read
    };

    // A folder is walked recursively: each folder's entries sorted by name (numbers in names by
    // value, then case), subfolders in their place among the files; only files with an extension a
    // registered format claims; hidden entries (names beginning with '.') left out; a folder reached
    // again through a link (a loop, or a second way in) walked only once. A found file's path is the
    // folder as given followed by the names below it.
    Found expand (const std::vector<juce::String>& inputs, const juce::AudioFormatManager& formats);
}
