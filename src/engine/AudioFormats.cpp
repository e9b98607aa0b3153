#include "engine/AudioFormats.h"

#include "engine/FfmpegAudioFormat.h"

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    // The framework's readers for PCM and FLAC; everything else through FFmpeg, Ogg Vorbis included
    // (its decoder is several times quicker than the framework's, and it reads Opus in Ogg too).
    // The order keeps the file dialog's list of extensions as the framework's basic formats had it.
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new FfmpegAudioFormat(), false);
}
