#include "engine/OpenedAudioFile.h"

#include "engine/FfmpegAudioFormat.h"
#include "engine/WatchedFileInputStream.h"

OpenedAudioFile::OpenedAudioFile (OpenedAudioFile&&) noexcept = default;
OpenedAudioFile& OpenedAudioFile::operator= (OpenedAudioFile&&) noexcept = default;
OpenedAudioFile::~OpenedAudioFile() = default;

OpenedAudioFile OpenedAudioFile::open (const juce::File& file, juce::AudioFormatManager& formatManager,
                                       const Observer& observer)
{
    OpenedAudioFile opened;
    if (! file.existsAsFile())
        return opened;

    // The observer's answer is kept, so that an abandoned opening is not taken for an unreadable file.
    const FfmpegAudioFormatReader::OpeningObserver watch = [&] (double fraction)
    {
        if (! opened.abandoned && ! observer (fraction))
            opened.abandoned = true;
        return ! opened.abandoned;
    };

    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
    {
        auto* format = formatManager.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<WatchedFileInputStream> (file);
        if (stream->failedToOpen())
            return opened;

        auto* raw = stream.get();
        auto* ffmpeg = dynamic_cast<FfmpegAudioFormat*> (format);
        auto* reader = ffmpeg != nullptr && observer ? ffmpeg->createReaderFor (stream.release(), true, watch)
                                                     : format->createReaderFor (stream.release(), true);
        if (opened.abandoned)
        {
            delete reader;
            return opened;
        }
        if (reader != nullptr)
        {
            opened.reader.reset (reader);
            if (reader->input == raw)
            {
                opened.stream = raw;
                raw->startWatching();
                if (dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                    || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr)
                    opened.check = CutCheck::exactReads;
                else if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
                    opened.check = CutCheck::decoderAtEnd;
            }
            return opened;
        }
    }
    return opened;
}

std::unique_ptr<juce::AudioFormatReader> OpenedAudioFile::releaseReader() noexcept
{
    stream = nullptr;
    check = CutCheck::none;
    return std::move (reader);
}

bool OpenedAudioFile::hasReadableSampleWidth() const noexcept
{
    if (reader == nullptr || check != CutCheck::exactReads)
        return true;
    const auto bits = reader->bitsPerSample;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool OpenedAudioFile::isCut() const noexcept
{
    switch (check)
    {
        case CutCheck::exactReads:   return stream->sawShortRead();
        case CutCheck::decoderAtEnd: return stream->sawEndReached();
        case CutCheck::none:         break;
    }
    return false;
}
