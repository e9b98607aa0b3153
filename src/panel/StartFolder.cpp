/*
 * Picks the LOAD dialog's start folder by trying candidates in order of preference, with a wrapper
 * that supplies the user's own music and home folders.
 */
#include "panel/StartFolder.h"

juce::File chooseStartFolder (const juce::String& lastFolder, const juce::File& musicFolder, const juce::File& homeFolder)
{
    // A relative saved path is skipped rather than resolved against the working directory; the
    // home folder at the end is returned without any check.
    if (juce::File::isAbsolutePath (lastFolder))
        if (const juce::File last (lastFolder); last.isDirectory())
            return last;

    return musicFolder.isDirectory() ? musicFolder : homeFolder;
}

juce::File chooseStartFolder (const juce::String& lastFolder)
{
    return chooseStartFolder (lastFolder, juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                              juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}
