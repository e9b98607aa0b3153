#include "engine/AudioFormats.h"

#include "engine/FfmpegAudioFormat.h"

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    manager.registerFormat (new FfmpegAudioFormat(), false);
}
