/*
 * Opens an audio file by trying each registered format that claims it, through a watched stream,
 * and keeps the reader together with a way to tell that the file was cut off. AIFF and FLAC
 * headers whose counts do not fit are skipped in favour of the next format. The reader owns the
 * stream; a raw pointer to it is kept, and watching begins, only when the reader reads straight
 * from that stream. Reading front to back goes through FFmpeg's own readNext when FFmpeg opened
 * the file that way, and otherwise through the framework reader, with a position and a reused
 * buffer kept here.
 */
#include "engine/OpenedAudioFile.h"

#include "engine/AiffChunkCounts.h"
#include "engine/FlacClaimedLength.h"
#include "engine/FfmpegAudioFormat.h"
#include "engine/FfmpegAudioFormatReader.h"
#include "engine/WatchedFileInputStream.h"

OpenedAudioFile::OpenedAudioFile (OpenedAudioFile&&) noexcept = default;
OpenedAudioFile& OpenedAudioFile::operator= (OpenedAudioFile&&) noexcept = default;
OpenedAudioFile::~OpenedAudioFile() = default;

OpenedAudioFile OpenedAudioFile::open (const juce::File& file, juce::AudioFormatManager& formatManager,
                                       const Observer& observer, Reading reading)
{
    OpenedAudioFile opened;
    if (! file.existsAsFile())
        return opened;

    // The observer's answer is kept, so that an abandoned opening is not taken for an unreadable file.
    const FfmpegAudioFormatReader::OpeningObserver watch = [&] (double fraction)
    {
        // Once the observer has said stop it is never asked again, and every later call returns
        // false.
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
        // A stream that cannot be opened ends the search, since no other format could read it
        // either.
        if (stream->failedToOpen())
            return opened;

        if (dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr && ! aiffChunkCountsFit (*stream))
            continue;
        if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr && ! flacClaimedLengthFits (*stream))
            continue;

        // The stream is released to the reader below; this pointer is later compared with the
        // reader's input to learn whether the reader reads that stream itself.
        auto* raw = stream.get();
        FfmpegAudioFormatReader* ffmpegReader = nullptr;
        juce::AudioFormatReader* reader = nullptr;
        if (auto* ffmpeg = dynamic_cast<FfmpegAudioFormat*> (format))
            reader = ffmpegReader = ffmpeg->createReaderFor (stream.release(), true, observer ? watch : Observer(),
                                                            reading == Reading::frontToBack
                                                                ? FfmpegAudioFormatReader::Reading::frontToBack
                                                                : FfmpegAudioFormatReader::Reading::anywhere);
        else
            reader = format->createReaderFor (stream.release(), true);
        // Even a reader that was created is dropped when the opening was abandoned, so getReader()
        // stays null.
        if (opened.abandoned)
        {
            delete reader;
            return opened;
        }
        // For example, a frame count of 0x80000000 reads as -2147483648, and the mask restores
        // 2147483648.
        if (reader != nullptr)
        {
            // AIFF counts its frames in an unsigned 32-bit number, which the framework's reader takes
            // as signed: a count of 2^31 or more would read as a negative length.
            if (dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr && reader->lengthInSamples < 0)
                reader->lengthInSamples &= 0xffffffff;
            opened.reader.reset (reader);
            if (reading == Reading::frontToBack)
                opened.onePass = ffmpegReader;
            // The stream is checked for cuts only when the reader reads from it directly;
            // otherwise check stays none.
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
    // Both pointers point into the reader being handed away, so they are cleared and isCut() and
    // readNext() no longer use them.
    stream = nullptr;
    onePass = nullptr;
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
        // stream is set whenever check is not none, since both are assigned together in open().
        case CutCheck::exactReads:   return stream->sawShortRead();
        case CutCheck::decoderAtEnd: return stream->sawEndReached();
        case CutCheck::none:         break;
    }
    return false;
}

OpenedAudioFile::Next OpenedAudioFile::readNext (int maxSamples, const float** channels, int numChannels,
                                                 int& numSamples)
{
    numSamples = 0;
    if (reader == nullptr || failed)
        return Next::failed;

    const auto fileChannels = (int) reader->numChannels;
    // For example, when a one-channel file is read as two channels, both pointers point at channel
    // 0.
    const auto handOut = [&] (const float* const* from)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch] = from[ch < fileChannels ? ch : 0];
    };

    if (onePass != nullptr)
    {
        const float* const* decoded = nullptr;
        switch (onePass->readNext (maxSamples, decoded, numSamples))
        {
            case FfmpegAudioFormatReader::Next::samples:
                handOut (decoded);
                return Next::samples;
            case FfmpegAudioFormatReader::Next::end:
                return Next::end;
            case FfmpegAudioFormatReader::Next::failed:
                break;
        }
        // Failure latches, and every later call returns failed at once.
        failed = true;
        return Next::failed;
    }

    // The framework's readers know their length from the header.
    const auto n = (int) juce::jmin ((juce::int64) maxSamples, reader->lengthInSamples - position);
    if (n <= 0)
        return Next::end;

    // Only the channels to be handed out are read; any extra requested channels reuse channel 0
    // through handOut.
    const auto wanted = juce::jmin (numChannels, fileChannels);
    buffer.setSize (wanted, n, false, false, true);
    // The cut check comes after the read, because a PCM reader fills missing bytes with zeros and
    // still reports success.
    if (! reader->read (buffer.getArrayOfWritePointers(), wanted, position, n) || isCut())
    {
        failed = true;
        return Next::failed;
    }
    handOut (buffer.getArrayOfReadPointers());
    numSamples = n;
    position += n;
    return Next::samples;
}

bool OpenedAudioFile::isLengthExact() const noexcept
{
    // The framework's readers and FFmpeg readers opened to read anywhere take their length from
    // the opening itself.
    return onePass == nullptr || onePass->isLengthExact();
}
