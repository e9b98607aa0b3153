#include "engine/AudioFormats.h"

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
}
