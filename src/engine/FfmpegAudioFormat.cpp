#include "engine/FfmpegAudioFormat.h"

#include "engine/FfmpegAudioFormatReader.h"

extern "C"
{
#include <libavutil/log.h>
}

#include <mutex>

const char* const FfmpegAudioFormat::formatName = "FFmpeg audio file";

namespace
{
    // What FFmpeg reads as audio, but WAV, AIFF and FLAC: those are left out on purpose, so they
    // always go through the framework's own readers. Ogg Vorbis is read here (FFmpeg decodes it
    // several times quicker than the framework's reader), as is MP3: the framework's MP3 reader is
    // compiled out, as it misjudges MPEG-2 and 2.5 lengths and keeps the encoder's delay and padding,
    // which FFmpeg trims (gapless). ".ogg" comes first, where the framework's basic formats listed
    // it, so that the file dialog's list of extensions stays as it was.
    const char* const extensions[] = { ".ogg", ".mp3", ".wma", ".asf", ".m4a", ".m4b", ".mp4", ".aac", ".alac",
                                       ".caf", ".opus", ".oga", ".wv", ".mka", ".webm", ".ape", ".ac3",
                                       ".eac3", ".dts", ".tta", ".mpc", ".w64", ".amr", ".mp2", ".au",
                                       ".tak", ".dsf" };

    void ignoreLogMessage (void*, int, const char*, va_list) {}

    void silenceFfmpegLogging()
    {
        static std::once_flag once;
        std::call_once (once, []
        {
            av_log_set_level (AV_LOG_QUIET);
            av_log_set_callback (ignoreLogMessage);
        });
    }
}

FfmpegAudioFormat::FfmpegAudioFormat()
    : juce::AudioFormat (formatName, juce::StringArray (extensions, (int) std::size (extensions)))
{
    silenceFfmpegLogging();
}

FfmpegAudioFormat::~FfmpegAudioFormat() = default;

juce::AudioFormatReader* FfmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    return createReaderFor (sourceStream, deleteStreamIfOpeningFails, {});
}

FfmpegAudioFormatReader* FfmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails,
                                                             const FfmpegAudioFormatReader::OpeningObserver& observer,
                                                             FfmpegAudioFormatReader::Reading reading)
{
    if (sourceStream == nullptr)
        return nullptr;

    if (auto reader = FfmpegAudioFormatReader::open (*sourceStream, formatName, observer, reading))
        return reader.release();

    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}
