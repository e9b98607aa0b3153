#pragma once

// The pages of the main window, as the page selector lists them. The panel, the playhead and the
// report sheets all speak of a page by this name.
enum class PageId
{
    files,
    loudness,
    levels
};
