#pragma once

#include "measure/AlbumMeasurement.h"

#include <map>
#include <optional>
#include <vector>

// --album-by folder: one album for the files of each folder, in the order the files are given.
// A folder's album is complete with the last of its files in the list, and is handed out then,
// so it follows that folder's files in the output whether or not they came together.
class FolderAlbums
{
public:
    explicit FolderAlbums (const std::vector<juce::String>& paths);

    // Adds the result of paths[index] (results come in list order); the album of its folder when it
    // was the folder's last file.
    std::optional<MeasureResult> add (const MeasureResult& file, size_t index);

    // The folder of a path as it was given: the part before the last '/', "." for a bare name.
    static juce::String folderOf (const juce::String& path);

private:
    std::vector<juce::String> folders;         // per path
    std::vector<bool> lastOfFolder;            // per path
    std::map<juce::String, AlbumMeasurement> open;
};
