/*
 * Finds, tests and writes the first-run marker, a one-line timestamp file kept in the same maker
 * folder as the settings file.
 */
#include "signup/FirstRunMarker.h"

#include "settings/AppSettings.h"

namespace firstRunMarker
{
    juce::File applicationDataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File markerFile (const juce::File& appDataFolder)
    {
        const auto folder = AppSettings::makerFolder (appDataFolder);
        // An empty maker folder gives an empty file, which exists() and write() both reject.
        return folder == juce::File() ? juce::File() : folder.getChildFile ("tonnika.firstrun");
    }

    juce::String markerText (juce::Time writtenAt)
    {
        return writtenAt.toISO8601 (true) + "\r\n";
    }

    bool exists (const juce::File& marker)
    {
        return marker != juce::File() && marker.existsAsFile();
    }

    bool write (const juce::File& marker, juce::Time writtenAt)
    {
        if (marker == juce::File() || marker.isDirectory())
            return false;

        // Written as plain 8-bit text with no byte-order mark, and with CR LF line endings.
        return marker.replaceWithText (markerText (writtenAt), false, false, "\r\n");
    }
}
