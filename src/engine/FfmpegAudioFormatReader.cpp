#include "engine/FfmpegAudioFormatReader.h"

#include "engine/FfmpegChannelSet.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace
{
    // Demuxers of audio files and of the containers audio is delivered in. Playlists (HLS, DASH),
    // concat lists, images, subtitles and raw streams are not among them: a file that names other
    // files or addresses is not read.
    const char* const allowedDemuxers = "asf,mov,mp4,m4a,3gp,3g2,mj2,aac,ogg,wv,matroska,webm,ape,ac3,eac3,"
                                        "dts,tta,mpc,mpc8,caf,w64,wav,aiff,flac,mp3,au,amr,truehd,mlp,dsf,"
                                        "shn,tak,xwma";

    bool isAllowedDemuxer (const AVInputFormat& format)
    {
        // A demuxer's name may list several (e.g. "mov,mp4,m4a,3gp,3g2,mj2"): each must be allowed.
        const auto names = juce::StringArray::fromTokens (format.name, ",", {});
        const auto allowed = juce::StringArray::fromTokens (allowedDemuxers, ",", {});
        for (auto& name : names)
            if (! allowed.contains (name))
                return false;
        return ! names.isEmpty();
    }

    constexpr int64_t maxSampleRate = 1 << 22;
    constexpr int ioBufferSize = 64 * 1024;

    int readFromStream (void* opaque, uint8_t* buffer, int size)
    {
        const auto got = static_cast<juce::InputStream*> (opaque)->read (buffer, size);
        return got > 0 ? got : AVERROR_EOF;
    }

    int64_t seekInStream (void* opaque, int64_t offset, int whence)
    {
        auto& stream = *static_cast<juce::InputStream*> (opaque);
        const auto total = stream.getTotalLength();
        if ((whence & AVSEEK_SIZE) != 0)
            return total >= 0 ? total : AVERROR(ENOSYS);

        switch (whence & ~AVSEEK_FORCE)
        {
            case SEEK_SET: break;
            case SEEK_CUR: offset += stream.getPosition(); break;
            case SEEK_END:
                if (total < 0)
                    return AVERROR(ENOSYS);
                offset += total;
                break;
            default: return AVERROR(EINVAL);
        }
        return offset >= 0 && stream.setPosition (offset) ? offset : AVERROR(EIO);
    }

    // Codecs whose decoded length follows from their packets alone: from the container's durations,
    // or from a fixed frame size (for the rest, WMA for one, only decoding tells). The first frames
    // are decoded to confirm it.
    bool packetsGiveExactCounts (AVCodecID id)
    {
        switch (id)
        {
            case AV_CODEC_ID_ALAC:     case AV_CODEC_ID_WAVPACK:  case AV_CODEC_ID_FLAC:
            case AV_CODEC_ID_TTA:      case AV_CODEC_ID_OPUS:     case AV_CODEC_ID_AAC:
            case AV_CODEC_ID_MP2:      case AV_CODEC_ID_MP3:      case AV_CODEC_ID_AC3:
            case AV_CODEC_ID_PCM_S16LE: case AV_CODEC_ID_PCM_S16BE: case AV_CODEC_ID_PCM_S24LE:
            case AV_CODEC_ID_PCM_S24BE: case AV_CODEC_ID_PCM_S32LE: case AV_CODEC_ID_PCM_S32BE:
            case AV_CODEC_ID_PCM_F32LE: case AV_CODEC_ID_PCM_F32BE: case AV_CODEC_ID_PCM_F64LE:
            case AV_CODEC_ID_PCM_F64BE: case AV_CODEC_ID_PCM_U8:
                return true;
            default:
                return false;
        }
    }

    // These decoders give a whole frame for every packet, even where the container trims the last
    // one: FFmpeg counts the frames, not the container's durations (see framesFollowDurations).
    bool hasFixedFrames (AVCodecID id)
    {
        return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_AC3;
    }

    // Any attempt of a demuxer to open another resource (a playlist entry, a referenced file)
    // is refused, whatever its protocol.
    int refuseNestedOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
    {
        return AVERROR(EPERM);
    }
}

//==============================================================================
struct FfmpegAudioFormatReader::Decoder
{
    enum Result { frameReady, endOfStream, decodeError, readError };

    explicit Decoder (juce::InputStream& in) : input (in) {}

    ~Decoder()
    {
        swr_free (&resampler);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format);
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

    // `endedEarly` (optional) is set when the file is one of the allowed kinds but ends before its
    // first audio (an Ogg file cut inside its first page of audio, or holding none).
    static std::unique_ptr<Decoder> open (juce::InputStream& input, bool* endedEarly = nullptr)
    {
        if (! input.setPosition (0))
            return {};

        auto d = std::make_unique<Decoder> (input);
        const auto opened = d->openFormat();
        if (endedEarly != nullptr)
            *endedEarly = d->formatEndedEarly;
        if (! opened || ! d->openCodec())
            return {};
        d->framesFollowDurations = hasFixedFrames (d->codec->codec_id)
                                   && juce::String (d->format->iformat->name).startsWith ("mov,");
        return d;
    }

    // The next decoded frame of the audio stream into `frame`. After an error the caller may
    // go on: the stream continues after a bad packet and ends after a failed read, as FFmpeg's
    // own decoding does.
    Result next()
    {
        for (;;)
        {
            const auto received = avcodec_receive_frame (codec, frame);
            if (received >= 0)
                return frameReady;
            if (received == AVERROR_EOF || draining)
                return endOfStream;
            if (received != AVERROR(EAGAIN))
                return decodeError;

            const auto got = av_read_frame (format, packet);
            if (got < 0)
            {
                draining = true;
                avcodec_send_packet (codec, nullptr);
                if (got != AVERROR_EOF)
                    return readError;
                continue;
            }

            if (packet->stream_index != streamIndex)
            {
                av_packet_unref (packet);
                continue;
            }

            ++packetsRead;
            const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
            const auto sent = avcodec_send_packet (codec, packet);
            av_packet_unref (packet);
            if (corrupt)
                return readError;
            if (sent < 0 && sent != AVERROR(EAGAIN))
                return decodeError;
        }
    }

    // Puts the demuxer on the packet at or before `pts` and forgets the decoder's state.
    bool seek (int64_t pts)
    {
        avcodec_flush_buffers (codec);
        draining = false;
        return av_seek_frame (format, streamIndex, pts, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    // `frame` as planar float, one pointer per channel into `channels`: the decoder's own planes when
    // it gives planar float (most lossy decoders do), otherwise converted into `scratch`. The pointers
    // hold until the next frame. Fails when the frame's shape differs from the first one's.
    bool planarFloat (juce::AudioBuffer<float>& scratch, const float** channels)
    {
        const auto count = frame->ch_layout.nb_channels;
        if (count < 1 || count > maxChannels)
            return false;

        if (shapeFormat < 0)
        {
            shapeRate = frame->sample_rate;
            shapeChannels = count;
            shapeFormat = frame->format;
        }
        if (frame->sample_rate != shapeRate || count != shapeChannels || frame->format != shapeFormat)
            return false;

        if (frame->format == AV_SAMPLE_FMT_FLTP)
        {
            for (int ch = 0; ch < count; ++ch)
                channels[ch] = reinterpret_cast<const float*> (frame->extended_data[ch]);
            return true;
        }

        if (resampler == nullptr
            && (swr_alloc_set_opts2 (&resampler, &frame->ch_layout, AV_SAMPLE_FMT_FLTP, frame->sample_rate,
                                     &frame->ch_layout, (AVSampleFormat) frame->format, frame->sample_rate,
                                     0, nullptr) < 0
                || swr_init (resampler) < 0))
            return false;

        scratch.setSize (count, frame->nb_samples, false, false, true);
        uint8_t* out[maxChannels];
        for (int ch = 0; ch < count; ++ch)
        {
            out[ch] = reinterpret_cast<uint8_t*> (scratch.getWritePointer (ch));
            channels[ch] = scratch.getReadPointer (ch);
        }
        return swr_convert (resampler, out, frame->nb_samples, (const uint8_t**) frame->extended_data,
                            frame->nb_samples) == frame->nb_samples;
    }

    // How much of `frame` is audio. Where the container gives every packet its exact duration (MP4's
    // sample table), a decoder that always makes whole frames is held to it: the last frame of an
    // MP4 AAC file holds only what its edit list keeps, as the source had it.
    int playableSamples() const
    {
        if (! framesFollowDurations)
            return frame->nb_samples;
        const auto duration = av_rescale_q (frameDuration(), format->streams[streamIndex]->time_base,
                                            AVRational { 1, frame->sample_rate > 0 ? frame->sample_rate : 1 });
        return duration > 0 && duration < frame->nb_samples ? (int) duration : frame->nb_samples;
    }

    juce::InputStream& input;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* resampler = nullptr;
    int streamIndex = -1;
    bool draining = false;
    bool framesFollowDurations = false;
    int64_t packetsRead = 0;   // of the audio stream
    bool formatEndedEarly = false;
    int shapeRate = 0, shapeChannels = 0, shapeFormat = -1;

private:
    int64_t frameDuration() const
    {
       #if LIBAVUTIL_VERSION_MAJOR >= 58
        return frame->duration;
       #else
        return frame->pkt_duration;
       #endif
    }

    bool openFormat()
    {
        auto* buffer = static_cast<unsigned char*> (av_malloc (ioBufferSize));
        if (buffer == nullptr)
            return false;
        io = avio_alloc_context (buffer, ioBufferSize, 0, &input, readFromStream, nullptr, seekInStream);
        if (io == nullptr)
        {
            av_free (buffer);
            return false;
        }

        // Probe first, so that a weak guess (random bytes look a little like many formats) is refused.
        const AVInputFormat* detected = nullptr;
        const auto score = av_probe_input_buffer2 (io, &detected, "", nullptr, 0, 0);
        if (score <= AVPROBE_SCORE_RETRY || detected == nullptr || ! isAllowedDemuxer (*detected))
            return false;

        format = avformat_alloc_context();
        if (format == nullptr)
            return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuseNestedOpen;

        AVDictionary* options = nullptr;
        av_dict_set (&options, "protocol_whitelist", "file", 0);
        av_dict_set (&options, "format_whitelist", allowedDemuxers, 0);
        const auto opened = avformat_open_input (&format, "", detected, &options);
        av_dict_free (&options);
        if (opened < 0) // the context has been freed
        {
            formatEndedEarly = opened == AVERROR_EOF;
            return false;
        }

        return avformat_find_stream_info (format, nullptr) >= 0;
    }

    bool openCodec()
    {
        const AVCodec* decoderDef = nullptr;
        streamIndex = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoderDef, 0);
        if (streamIndex < 0 || decoderDef == nullptr)
            return false;

        for (unsigned int i = 0; i < format->nb_streams; ++i)
            if ((int) i != streamIndex)
                format->streams[i]->discard = AVDISCARD_ALL;

        auto* stream = format->streams[streamIndex];
        codec = avcodec_alloc_context3 (decoderDef);
        if (codec == nullptr || avcodec_parameters_to_context (codec, stream->codecpar) < 0)
            return false;
        codec->pkt_timebase = stream->time_base;
        codec->thread_count = 1;
        // Damaged data must show as an error, not as plausible audio (WavPack's block checksums).
        codec->err_recognition |= AV_EF_CRCCHECK;
        if (avcodec_open2 (codec, decoderDef, nullptr) < 0)
            return false;

        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet != nullptr && frame != nullptr;
    }
};

//==============================================================================
FfmpegAudioFormatReader::FfmpegAudioFormatReader (juce::InputStream& stream, const juce::String& name)
    : juce::AudioFormatReader (&stream, name)
{
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

FfmpegAudioFormatReader::~FfmpegAudioFormatReader() = default;

std::unique_ptr<FfmpegAudioFormatReader> FfmpegAudioFormatReader::open (juce::InputStream& stream,
                                                                        const juce::String& formatName,
                                                                        const OpeningObserver& observer,
                                                                        Reading reading)
{
    std::unique_ptr<FfmpegAudioFormatReader> reader (new FfmpegAudioFormatReader (stream, formatName));
    reader->openingObserver = observer ? &observer : nullptr;
    const auto opened = reading == Reading::frontToBack ? reader->startOnePass() : reader->countSamples();
    reader->openingObserver = nullptr;
    if (opened)
        return reader;

    reader->decoder.reset();
    reader->input = nullptr; // not ours after all
    return {};
}

namespace
{
    // FFmpeg ends an Ogg stream quietly at a cut (a partial last page is dropped), so the end is
    // checked here: the last page must be whole, reach the end of the file and carry the
    // end-of-stream flag, as every properly finished Ogg stream's does.
    bool oggEndsProperly (juce::InputStream& input)
    {
        constexpr int headerSize = 27, largestPage = headerSize + 255 + 255 * 255;
        const auto length = input.getTotalLength();
        const auto tailSize = (int) std::min<juce::int64> (length, largestPage);
        juce::HeapBlock<uint8_t> tail ((size_t) tailSize);
        if (length < headerSize || ! input.setPosition (length - tailSize) || input.read (tail, tailSize) != tailSize)
            return false;

        for (int pos = tailSize - headerSize; pos >= 0; --pos)
        {
            if (std::memcmp (tail + pos, "OggS", 4) != 0 || tail[pos + 4] != 0)
                continue;
            const int segments = tail[pos + 26];
            if (pos + headerSize + segments > tailSize)
                return false;
            int end = pos + headerSize + segments;
            for (int i = 0; i < segments; ++i)
                end += tail[pos + headerSize + i];
            return end == tailSize && (tail[pos + 5] & 0x04) != 0;
        }
        return false;
    }

    // An ASF (Windows Media) file states the size of its data object: a file shorter than that was cut.
    bool asfHoldsItsData (juce::InputStream& input)
    {
        static const uint8_t dataObject[16] = { 0x36, 0x26, 0xb2, 0x75, 0x8e, 0x66, 0xcf, 0x11,
                                                0xa6, 0xd9, 0x00, 0xaa, 0x00, 0x62, 0xce, 0x6c };
        uint8_t header[24];
        if (! input.setPosition (0) || input.read (header, 24) != 24)
            return false;
        const auto headerSize = (juce::int64) AV_RL64 (header + 16);
        if (! input.setPosition (headerSize) || input.read (header, 24) != 24)
            return false;
        if (std::memcmp (header, dataObject, 16) != 0)
            return true; // not laid out as expected: no verdict
        const auto dataSize = (juce::int64) AV_RL64 (header + 16);
        return dataSize < 50 || headerSize + dataSize <= input.getTotalLength(); // below 50: size not given
    }

    // An MP3 with a Xing, Info or VBRI header states how many frames it holds; the packets of a file
    // cut short end early, and FFmpeg would quietly decode what is left. One frame of slack, as
    // encoders differ on whether the header's own frame counts.
    bool mp3HoldsItsFrames (const AVFormatContext& format, const AVStream& stream, juce::int64 packetSamples)
    {
        const auto rate = stream.codecpar->sample_rate;
        if (format.duration_estimation_method != AVFMT_DURATION_FROM_STREAM || stream.duration <= 0
            || packetSamples <= 0 || rate <= 0)
            return true; // no stated length: no verdict
        const auto stated = av_rescale_q (stream.duration, stream.time_base, AVRational { 1, rate });
        return packetSamples + (stream.codecpar->frame_size > 0 ? stream.codecpar->frame_size : 1152) >= stated;
    }

    bool endsAsItShould (juce::InputStream& input, const juce::String& demuxer)
    {
        if (demuxer == "ogg")
            return oggEndsProperly (input);
        if (demuxer == "asf")
            return asfHoldsItsData (input);
        return true; // the others' cuts show as read or decoding errors
    }
}

bool FfmpegAudioFormatReader::countSamples()
{
    bool endedEarly = false;
    decoder = Decoder::open (*input, &endedEarly);
    if (decoder == nullptr)
        return endedEarly && becomeEmpty();

    {
        const auto& codec = *decoder->format->streams[decoder->streamIndex]->codecpar;
        sampleRate = codec.sample_rate;
        numChannels = (unsigned int) juce::jmax (0, codec.ch_layout.nb_channels);
        layout = ffmpegChannelSet (codec.ch_layout);
    }
    const auto codecId = decoder->format->streams[decoder->streamIndex]->codecpar->codec_id;

    Tally tally;
    const bool countedFromPackets = packetsGiveExactCounts (codecId)
                                    && countFromPackets (tally) && restart() && decodingConfirms (tally);
    if (openingAbandoned)
        return false;
    if (! countedFromPackets)
    {
        tally = {};
        if (! restart() || ! countByDecoding (tally))
            return false;
    }
    const juce::String demuxer (decoder->format->iformat->name);
    const bool cutMp3 = demuxer == "mp3" && countedFromPackets
                        && ! mp3HoldsItsFrames (*decoder->format, *decoder->format->streams[decoder->streamIndex],
                                                tally.packetSamples);
    decoder.reset(); // reading starts from a fresh decoder
    if (cutMp3 || ! endsAsItShould (*input, demuxer))
        tally.noteError();

    if (sampleRate <= 0 || numChannels < 1 || numChannels > (unsigned int) maxChannels)
        return false;
    if (tally.count == 0 && tally.errorAt >= 0)
        return false; // nothing at all could be decoded

    lengthInSamples = tally.count;
    index = std::move (tally.index);
    indexUsable = tally.indexUsable;
    if (tally.errorAt >= 0)
        failFrom = juce::jmin (tally.errorAt, tally.count - 1); // a file that stopped early fails at its end too
    return true;
}

// Asks the observer whether to go on, telling it how far the current pass has come through the file's
// bytes, placed within [passStart, passStart + passShare] of the whole opening.
bool FfmpegAudioFormatReader::keepOpening (double passStart, double passShare)
{
    if (openingObserver == nullptr)
        return true;

    const auto total = input->getTotalLength();
    const auto through = total > 0 ? juce::jlimit (0.0, 1.0, (double) input->getPosition() / (double) total) : 0.0;
    if (! (*openingObserver) (passStart + passShare * through))
        openingAbandoned = true;
    return ! openingAbandoned;
}

bool FfmpegAudioFormatReader::TimeLine::follow (double time, double duration, double timeBase)
{
    const auto tolerance = juce::jmax (0.005, 2.0 * timeBase);
    if (expected >= 0.0 && time - expected > tolerance)
    {
        if (jumped)
            return false;
        jumped = true;
        expected += duration;   // where the audio should go on, if this was only the timestamp
        return true;
    }
    jumped = false;
    expected = time + duration;
    return true;
}

void FfmpegAudioFormatReader::Tally::addIndexEntry (int64_t pts, double rate)
{
    if (index.empty() || count - index.back().sample >= (juce::int64) rate / 10)
    {
        if (! index.empty() && pts <= index.back().pts)
            indexUsable = false;
        index.push_back ({ pts, count });
    }
}

// Sums what the packets say they hold, trimmed the way the decoder trims. Declines (false) at the
// first packet whose timing is not exact and continuous; the decoding count then takes over.
bool FfmpegAudioFormatReader::countFromPackets (Tally& tally)
{
    const auto* stream = decoder->format->streams[decoder->streamIndex];
    const auto timeBase = stream->time_base;
    const auto rate = (int64_t) sampleRate;
    if (rate <= 0 || rate > maxSampleRate || numChannels < 1 || timeBase.num <= 0 || timeBase.num > (1 << 16)
        || timeBase.den <= 0)
        return false;

    const bool fixedFrames = hasFixedFrames (stream->codecpar->codec_id);
    const int64_t frameSize = stream->codecpar->frame_size;
    if (fixedFrames && frameSize <= 0)
        return false;

    auto* packet = decoder->packet;
    int64_t nextPts = AV_NOPTS_VALUE, skip = 0;

    for (;;)
    {
        // Reading the packets is quick next to decoding them, so it shows as the first tenth.
        if (! keepOpening (0.0, 0.1))
            return false;

        const auto got = av_read_frame (decoder->format, packet);
        if (got == AVERROR_EOF)
            return true;
        if (got < 0)
            return false;

        const std::unique_ptr<AVPacket, void (*) (AVPacket*)> unref (packet, av_packet_unref);
        if (packet->stream_index != decoder->streamIndex)
            continue;

        // Timestamps are the file's word: bounded before any arithmetic on them.
        constexpr int64_t plausible = (int64_t) 1 << 40;
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0 || packet->duration <= 0 || packet->duration > ((int64_t) 1 << 24)
            || packet->pts == AV_NOPTS_VALUE || packet->pts > plausible || packet->pts < -plausible
            || (nextPts != AV_NOPTS_VALUE && packet->pts != nextPts))
            return false;
        const auto scaled = packet->duration * timeBase.num * rate;
        if (scaled % timeBase.den != 0)
            return false;
        nextPts = packet->pts + packet->duration;

        auto samples = fixedFrames ? frameSize : scaled / timeBase.den;
        if (fixedFrames && decoder->framesFollowDurations)
            samples = std::min (samples, scaled / timeBase.den);
        tally.packetSamples += samples;
        int64_t discard = 0;
        size_t sideSize = 0;
        if (const auto* side = av_packet_get_side_data (packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize); side != nullptr && sideSize >= 10)
        {
            skip = std::max<int64_t> (0, (int32_t) AV_RL32 (side));
            discard = AV_RL32 (side + 4);
        }

        if (skip >= samples)
        {
            skip -= samples;
            continue;
        }

        // A trimmed packet is trimmed only when read from the start, not after a seek onto it:
        // it gets no index entry.
        const bool trimmed = skip > 0 || (discard > 0 && discard <= samples - skip);
        samples -= skip;
        skip = 0;
        if (discard > 0 && discard <= samples)
            samples -= discard;

        if (! trimmed)
            tally.addIndexEntry (packet->pts, sampleRate);
        tally.count += samples;
        if (samples > 0 && tally.earlyEnds.size() < Tally::earlyFrames)
            tally.earlyEnds.push_back (tally.count);
    }
}

// Decodes the first frames and checks that they end where the packets said they would, at the
// rate and channel count assumed: a decoder that doubles the rate (SBR) or sizes frames its own
// way shows here, and the count falls back to decoding.
bool FfmpegAudioFormatReader::decodingConfirms (const Tally& tally)
{
    juce::int64 decoded = 0;
    for (auto expectedEnd : tally.earlyEnds)
    {
        Decoder::Result result;
        while ((result = decoder->next()) == Decoder::frameReady && decoder->frame->nb_samples == 0) {}

        const auto* f = decoder->frame;
        if (result != Decoder::frameReady || f->sample_rate != (int) sampleRate
            || f->ch_layout.nb_channels != (int) numChannels)
            return false;
        decoded += decoder->playableSamples();
        if (decoded != expectedEnd)
            return false;
    }
    return true;
}

// Returns false only when the observer abandoned the opening.
bool FfmpegAudioFormatReader::countByDecoding (Tally& tally)
{
    const auto timeBase = av_q2d (decoder->format->streams[decoder->streamIndex]->time_base);
    bool first = true;
    TimeLine timeLine;

    for (;;)
    {
        if (! keepOpening (0.1, 0.9))
            return false;

        const auto result = decoder->next();
        if (result == Decoder::endOfStream)
            return true;

        if (result != Decoder::frameReady)
        {
            tally.noteError();
            continue;
        }

        const auto* f = decoder->frame;
        if (first)
        {
            // The decoder's output, not the container's header, says what the audio is
            // (implicitly signalled SBR doubles the rate, for one).
            first = false;
            sampleRate = f->sample_rate;
            numChannels = (unsigned int) juce::jmax (0, f->ch_layout.nb_channels);
        }
        else if (f->sample_rate != (int) sampleRate || f->ch_layout.nb_channels != (int) numChannels)
        {
            tally.noteError();
        }

        if (f->pts != AV_NOPTS_VALUE && f->nb_samples > 0)
        {
            if (! timeLine.follow ((double) f->pts * timeBase, f->nb_samples / sampleRate, timeBase))
                tally.noteError();
            tally.addIndexEntry (f->pts, sampleRate);
        }

        tally.count += decoder->playableSamples();
    }
}

bool FfmpegAudioFormatReader::restart()
{
    decoder = Decoder::open (*input);
    frameStart = 0;
    frameLength = 0;
    positionKnown = decoder != nullptr;
    return positionKnown;
}

bool FfmpegAudioFormatReader::seekNear (juce::int64 target)
{
    // Decoders need some audio before the target to settle (overlapped transforms, Opus's pre-roll).
    const auto preroll = juce::jmax ((juce::int64) 4096, (juce::int64) sampleRate / 2);
    if (decoder == nullptr || ! indexUsable || index.empty() || target - preroll < index.front().sample)
        return restart();

    const auto entry = std::upper_bound (index.begin(), index.end(), target - preroll,
                                         [] (juce::int64 s, const IndexEntry& e) { return s < e.sample; }) - 1;
    if (! decoder->seek (entry->pts))
        return restart();

    positionKnown = false;
    frameLength = 0;
    return true;
}

bool FfmpegAudioFormatReader::decodeNextFrame()
{
    if (decoder->next() != Decoder::frameReady || ! decoder->planarFloat (converted, frameChannels))
        return false;

    const auto* f = decoder->frame;
    if (f->sample_rate != (int) sampleRate || f->ch_layout.nb_channels != (int) numChannels)
        return false;

    if (positionKnown)
    {
        frameStart += frameLength;
    }
    else if (f->pts != AV_NOPTS_VALUE)
    {
        const auto found = std::lower_bound (index.begin(), index.end(), f->pts,
                                             [] (const IndexEntry& e, int64_t pts) { return e.pts < pts; });
        if (found != index.end() && found->pts == f->pts)
        {
            positionKnown = true;
            frameStart = found->sample;
        }
    }

    frameLength = decoder->playableSamples();
    return true;
}

bool FfmpegAudioFormatReader::moveTo (juce::int64 target)
{
    if (decoder == nullptr && ! restart())
        return false;

    const auto frameEnd = frameStart + frameLength;
    if (positionKnown && target >= frameStart && target < frameEnd)
        return true;

    // Close ahead: decoding on is cheaper than a seek. Otherwise seek to well before the target.
    const bool closeAhead = positionKnown && target >= frameEnd && target - frameEnd < (juce::int64) sampleRate * 2;
    if (! closeAhead && ! seekNear (target))
        return false;

    int framesWithoutPosition = 0;
    while (! (positionKnown && target < frameStart + frameLength))
    {
        if (! decodeNextFrame())
            return false;

        // The seek landed past the target, or on frames the count never saw: start over instead.
        const bool overshot = positionKnown && frameStart > target;
        if (overshot || (! positionKnown && ++framesWithoutPosition > 1000))
        {
            if (! restart())
                return false;
            framesWithoutPosition = 0;
        }
    }
    return true;
}

juce::AudioChannelSet FfmpegAudioFormatReader::getChannelLayout()
{
    // Decoding may find another channel count than the stream's parameters gave.
    return layout.size() == (int) numChannels ? layout : juce::AudioChannelSet::discreteChannels ((int) numChannels);
}

bool FfmpegAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels,
                                           int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                           int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    // Asked for a position after all: the file is counted now, and read from anywhere from then on.
    if (onePass.has_value())
    {
        onePass.reset();
        frameLength = 0;
        if (! countSamples())
        {
            decoder.reset();
            failFrom = 0;
            return false;
        }
    }

    if (failFrom >= 0 && startSampleInFile + numSamples > failFrom)
        return false;

    auto position = startSampleInFile;
    int done = 0;
    while (done < numSamples)
    {
        if (! moveTo (position))
        {
            decoder.reset(); // the next read starts from a clean state
            return false;
        }

        const auto offset = (int) (position - frameStart);
        const auto n = juce::jmin (frameLength - offset, numSamples - done);
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::memcpy (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done,
                             frameChannels[ch] + offset, (size_t) n * sizeof (float));

        done += n;
        position += n;
    }
    return true;
}

//==============================================================================
// Reading front to back

bool FfmpegAudioFormatReader::startOnePass()
{
    bool endedEarly = false;
    decoder = Decoder::open (*input, &endedEarly);
    if (decoder == nullptr)
        return endedEarly && becomeEmpty();

    onePass = OnePass {};   // clang cannot default-construct it in place: its members have initialisers
    const juce::String demuxer (decoder->format->iformat->name);
    onePass->checkMp3Frames = demuxer == "mp3";
    {
        // The file's own word on whether it is whole, read behind the demuxer's back and put back.
        const auto position = input->getPosition();
        onePass->endsProperly = endsAsItShould (*input, demuxer);
        if (! input->setPosition (position))
            return false;
    }

    const auto* stream = decoder->format->streams[decoder->streamIndex];
    sampleRate = stream->codecpar->sample_rate;
    numChannels = (unsigned int) juce::jmax (0, stream->codecpar->ch_layout.nb_channels);
    layout = ffmpegChannelSet (stream->codecpar->ch_layout);

    // The first frame says what the audio is (implicitly signalled SBR doubles the rate, for one);
    // it is kept as the first one handed out.
    for (bool gotFrame = false; ! gotFrame;)
    {
        if (! keepOpening (0.0, 0.0))
            return false;

        const auto result = decoder->next();
        if (result == Decoder::endOfStream)
        {
            if (onePass->failed)
                return false; // nothing at all could be decoded
            break;
        }
        if (result != Decoder::frameReady)
        {
            onePass->failed = true;   // a fault before the first frame: the reading fails from the start
            continue;
        }
        if (decoder->frame->nb_samples == 0)
            continue;

        sampleRate = decoder->frame->sample_rate;
        numChannels = (unsigned int) juce::jmax (0, decoder->frame->ch_layout.nb_channels);
        if (numChannels < 1 || numChannels > (unsigned int) maxChannels || ! takeFrame())
            return false;
        gotFrame = true;
    }

    if (sampleRate <= 0 || sampleRate > (double) maxSampleRate || numChannels < 1
        || numChannels > (unsigned int) maxChannels)
        return false;

    // For progress only: what the container says, or nothing when it says nothing plausible.
    const auto rate = AVRational { 1, (int) sampleRate };
    int64_t estimate = 0;
    if (stream->duration > 0)
        estimate = av_rescale_q (stream->duration, stream->time_base, rate);
    else if (decoder->format->duration > 0)
        estimate = av_rescale_q (decoder->format->duration, AVRational { 1, AV_TIME_BASE }, rate);
    lengthInSamples = estimate > 0 && estimate < ((int64_t) 1 << 40) ? estimate : 0;
    return true;
}

// Makes the decoder's frame the one at hand, if it carries on the audio as it began: the same
// shape, and no jump in time (see TimeLine).
bool FfmpegAudioFormatReader::takeFrame()
{
    const auto* f = decoder->frame;
    if (f->sample_rate != (int) sampleRate || f->ch_layout.nb_channels != (int) numChannels
        || ! decoder->planarFloat (converted, frameChannels))
        return false;

    if (f->pts != AV_NOPTS_VALUE && f->nb_samples > 0)
    {
        const auto timeBase = av_q2d (decoder->format->streams[decoder->streamIndex]->time_base);
        if (! onePass->timeLine.follow ((double) f->pts * timeBase, f->nb_samples / sampleRate, timeBase))
            return false;
    }

    frameStart += frameLength;
    frameLength = decoder->playableSamples();
    frameOffset = 0;
    return true;
}

FfmpegAudioFormatReader::Next FfmpegAudioFormatReader::readNext (int maxSamples, const float* const*& channels,
                                                                 int& numSamples)
{
    numSamples = 0;
    if (! onePass.has_value() || onePass->failed)
        return Next::failed;

    while (frameOffset >= frameLength)
    {
        const auto result = decoder->next();
        if (result == Decoder::endOfStream)
        {
            const auto* stream = decoder->format->streams[decoder->streamIndex];
            const auto frameSize = stream->codecpar->frame_size > 0 ? stream->codecpar->frame_size : 1152;
            if (! onePass->endsProperly
                || (onePass->checkMp3Frames && ! mp3HoldsItsFrames (*decoder->format, *stream, decoder->packetsRead * frameSize)))
            {
                onePass->failed = true;
                return Next::failed;
            }
            lengthInSamples = frameStart + frameLength;
            onePass->lengthFound = true;
            return Next::end;
        }
        if (result != Decoder::frameReady || ! takeFrame())
        {
            onePass->failed = true;
            return Next::failed;
        }
    }

    numSamples = juce::jmin (maxSamples, frameLength - frameOffset);
    for (unsigned int ch = 0; ch < numChannels; ++ch)
        handedOut[ch] = frameChannels[ch] + frameOffset;
    channels = handedOut;
    frameOffset += numSamples;
    return Next::samples;
}

bool FfmpegAudioFormatReader::isLengthExact() const noexcept
{
    return ! onePass.has_value() || onePass->lengthFound;
}

// A file of a kind this reads that ends before its first audio: a reader of no channels and no
// samples, which the meter reports as holding no audio (as the framework's Vorbis reader did).
bool FfmpegAudioFormatReader::becomeEmpty()
{
    sampleRate = 0.0;
    numChannels = 0;
    lengthInSamples = 0;
    failFrom = 0;
    onePass.reset();
    return true;
}
