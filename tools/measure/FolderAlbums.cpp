/*
 * Builds one album per folder from results that arrive in list order. The constructor works out
 * each path's folder and whether it is that folder's last path. add feeds each result into the
 * folder's open album and hands the album out, then drops it, at that last path.
 */
#include "measure/FolderAlbums.h"

#include <set>

FolderAlbums::FolderAlbums (const std::vector<juce::String>& paths)
    : lastOfFolder (paths.size(), false)
{
    for (auto& path : paths)
        folders.push_back (folderOf (path));
    std::set<juce::String> seen;
    // Walking backwards, only the first insert of a folder succeeds, and that marks its last path:
    // for "a/1", "b/1", "a/2" indexes 2 and 1 are last, index 0 is not.
    for (size_t i = paths.size(); i-- > 0;)
        lastOfFolder[i] = seen.insert (folders[i]).second;
}

std::optional<MeasureResult> FolderAlbums::add (const MeasureResult& file, size_t index)
{
    const auto& folder = folders[index];
    auto& album = open[folder];
    album.add (file);
    if (! lastOfFolder[index])
        return std::nullopt;
    auto result = album.result();
    result.folder = folder;
    // Erasing frees the album, since no later path belongs to that folder.
    open.erase (folder);
    return result;
}

juce::String FolderAlbums::folderOf (const juce::String& path)
{
    // "music/a.wav" gives "music", "/a.wav" gives "/", and "a.wav" gives ".".
    const auto slash = path.lastIndexOfChar ('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? juce::String ("/") : path.substring (0, slash);
}
