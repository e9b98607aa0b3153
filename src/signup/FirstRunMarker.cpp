#include "signup/FirstRunMarker.h"

namespace firstRunMarker
{
    juce::File applicationDataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File markerFile (const juce::File& appDataFolder)
    {
        // A relative or empty base would put the marker wherever the process happens to run.
        if (appDataFolder == juce::File())
            return {};

        auto folder = appDataFolder.getChildFile ("OrvaneAudio");

        if (! folder.isDirectory())
            folder.createDirectory();

        return folder.getChildFile ("tonnika.firstrun");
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

        return marker.replaceWithText (markerText (writtenAt), false, false, "\r\n");
    }
}
