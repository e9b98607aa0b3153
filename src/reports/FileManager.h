#pragma once

#include <juce_core/juce_core.h>

// Showing the user a file the application has just written, in the desktop's file manager.
namespace filemanager
{
    // Opens the folder holding `file` (or `file` itself when it is a folder) in the file
    // manager and returns at once. On Linux this is the desktop's own opener, xdg-open, given
    // the folder as one argument without a shell between, so no character of the path can act
    // as a command; it is detached and reaped, never waited for. Without an opener (a headless
    // machine), or when the folder does not exist, nothing happens. Elsewhere the framework's own reveal selects the file.
    void revealToUser (const juce::File& file);

    // The opener's full path found on PATH, or empty. Linux only.
    juce::File findOpener();
}
