#pragma once

#include "engine/FfmpegAudioFormatReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reads, through FFmpeg's libraries, the audio formats the framework has no reader for on this
// platform, and MP3 and Ogg Vorbis: Windows Media, AAC and ALAC in MP4/M4A, Opus, Vorbis, WavPack,
// Matroska audio and the like. Read-only. Register it after the framework's WAV, AIFF and FLAC
// formats (see registerAudioFormats).
//
// Audio files come from anywhere, so a file is opened from its own bytes only: nothing it names
// (other files, network addresses) is ever opened, only audio demuxers are allowed, and FFmpeg
// never writes to the terminal.
class FfmpegAudioFormat : public juce::AudioFormat
{
public:
    FfmpegAudioFormat();
    ~FfmpegAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    // The same, with an observer that follows the (possibly long) opening and may abandon it, and
    // the way the reader will be read (see FfmpegAudioFormatReader).
    FfmpegAudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails,
                                              const FfmpegAudioFormatReader::OpeningObserver& observer,
                                              FfmpegAudioFormatReader::Reading reading = FfmpegAudioFormatReader::Reading::anywhere);

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    static const char* const formatName;
};
