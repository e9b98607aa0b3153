#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Registers every audio format the application reads, in the order the manager tries them:
// the framework's basic formats first, so they keep reading what they read.
void registerAudioFormats (juce::AudioFormatManager& manager);
