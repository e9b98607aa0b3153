#include "panel/StartFolder.h"

juce::File chooseStartFolder (const juce::String& lastFolder)
{
    if (juce::File::isAbsolutePath (lastFolder))
        if (const juce::File last (lastFolder); last.isDirectory())
            return last;

    if (auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory); music.isDirectory())
        return music;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
