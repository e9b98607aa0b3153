#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the PNG and text exports go, what they are called, and how they are written. Every
// failure here is silent: the caller gets false and shows nothing.
namespace reportfiles
{
    // "Tonnika Printouts" in "Orvane" under the user's documents folder (on Linux the XDG
    // documents folder, else ~/Documents), created with its parents when missing; the creation
    // is not checked. Empty when the system names no documents folder.
    juce::File printoutsFolder();

    // The same under the given documents folder; empty when that is empty.
    juce::File printoutsFolderIn (const juce::File& documents);

    // Where that folder is, without making it.
    juce::File printoutsFolderPath();

    // How the sheet names a folder for the user: shortened from the home folder where it lies under
    // it ("~/Documents/Orvane/Tonnika Printouts"), otherwise its full path.
    juce::String folderLabel (const juce::File& folder);
    juce::String printoutsFolderLabel();

    // "Tonnika Offline <kind> <local time as %Y-%m-%d %H%M%S>", without extension. Built only
    // from fixed texts, a kind name and digits, so no file system refuses it.
    juce::String reportBaseName (const juce::String& kindName, juce::Time);

    // The text with CR LF line ends, UTF-8 without a byte-order mark, through a hidden
    // temporary file in the same folder that then replaces `file`.
    bool writeText (const juce::File& file, const juce::String& text);

    // The picture as PNG, replacing an existing file of the same name.
    bool writePng (const juce::File& file, const juce::Image& picture);
}
