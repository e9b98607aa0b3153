#pragma once

#include <juce_core/juce_core.h>

// The file whose existence says that the sign-up window has been offered on this machine.
// Only its existence is ever tested; its content (the time it was written) is for people.
namespace firstRunMarker
{
    // The user's application-data folder (~/.config on Linux); empty when the system names none.
    juce::File applicationDataFolder();

    // "OrvaneAudio/tonnika.firstrun" under appDataFolder, creating "OrvaneAudio" when it is not
    // an existing folder. Empty when appDataFolder is empty.
    juce::File markerFile (const juce::File& appDataFolder);

    // One line: the local time in ISO-8601 with milliseconds and the offset from UTC, CR LF.
    juce::String markerText (juce::Time writtenAt);

    // True only for a regular file: a folder of that name counts as no marker.
    bool exists (const juce::File& marker);

    // Writes the marker; false when it could not be written (the caller carries on regardless).
    bool write (const juce::File& marker, juce::Time writtenAt);
}
