#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Registers every audio format the application reads, in the order the manager tries them:
// the framework's WAV, AIFF and FLAC readers first, then FFmpeg's for everything else.
void registerAudioFormats (juce::AudioFormatManager& manager);
