#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Showing the user a file the application has just written, in the desktop's file manager.
namespace filemanager
{
    // What was asked of the desktop.
    enum class Asked
    {
        showItem,       // the file manager, to show the file selected (and, failing that, its folder opened)
        openFolder,     // the folder opened, as no file manager could be asked to select the file
        nothing         // neither program is there (a headless machine), or the folder does not exist
    };

    // Runs the commands one after another in a detached process, until one of them succeeds (exit
    // status 0); never waited for, no shell between. Tests put their own here.
    using Launcher = std::function<void (const std::vector<juce::StringArray>& commands)>;

    // Asks the desktop's file manager to show `file` selected: freedesktop's FileManager1.ShowItems
    // on the session bus, sent with gdbus; when that cannot be done (no gdbus, no session bus, no
    // file manager answering) its folder is opened with xdg-open instead. Returns at once. On other
    // platforms the framework's own reveal selects the file.
    Asked revealToUser (const juce::File& file);
    Asked revealToUser (const juce::File& file, const Launcher& launch);

    // The two commands as argument lists; empty when the program is not on PATH (or, for the folder,
    // when it does not exist).
    juce::StringArray showItemCommand (const juce::File& file);
    juce::StringArray openFolderCommand (const juce::File& file);

    // "file://" and the absolute path with every byte other than letters, digits and "-._~/"
    // percent-encoded (UTF-8): nothing in it can end the quoted string gdbus is given.
    juce::String fileUri (const juce::File& file);

    // A program's full path found on PATH (absolute entries only), or empty.
    juce::File findProgram (const juce::String& name);
    // The folder opener, xdg-open.
    juce::File findOpener();
}
