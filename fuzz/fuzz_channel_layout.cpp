// Channel layouts as files state them: the layouts FFmpeg reports (by mask, channel by channel, or
// only a count) and WAV channel masks, each taken into a layout with its weights and names.
//   [0] the kind: 0 an FFmpeg mask, 1 an FFmpeg channel-by-channel layout, 2 an FFmpeg count only,
//       3 a WAV file with a channel mask
//   then the mask (8 bytes), the channels (2 bytes each), the count (2 bytes), or the WAV's channel
//   count (2 bytes) and mask (4 bytes)
#include "engine/ChannelLayout.h"
#include "engine/FfmpegChannelSet.h"

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <cmath>

namespace
{
    struct Bytes
    {
        const uint8_t* data;
        size_t size;
        uint64_t take (int n)
        {
            uint64_t v = 0;
            for (int i = 0; i < n && size > 0; ++i, ++data, --size)
                v |= (uint64_t) *data << (8 * i);
            return v;
        }
    };

    void use (const ChannelLayout& layout, int expectedSize)
    {
        if (layout.size() != expectedSize)
            __builtin_trap();
        for (int c = 0; c < layout.size(); ++c)
        {
            const auto w = layout.weight (c);
            if (! std::isfinite (w) || w < 0.0 || layout.name (c).isEmpty())
                __builtin_trap();
        }
        if (ChannelLayout::sourceName (layout.source()) == nullptr)
            __builtin_trap();
    }

    void fromFfmpeg (const AVChannelLayout& layout)
    {
        const auto set = ffmpegChannelSet (layout);
        use (ChannelLayout::fromChannelSet (set, layout.nb_channels, ChannelLayout::Source::file), layout.nb_channels);
    }

    // A 16-bit WAVE_FORMAT_EXTENSIBLE file of one frame with the given channels and mask.
    juce::MemoryBlock wavWithMask (int channels, uint32_t mask)
    {
        juce::MemoryOutputStream out;
        const auto frameBytes = channels * 2;
        out.write ("RIFF", 4);
        out.writeInt (4 + 8 + 40 + 8 + frameBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (40);
        out.writeShort ((short) 0xfffe);
        out.writeShort ((short) channels);
        out.writeInt (48000);
        out.writeInt ((int) (48000u * (juce::uint32) frameBytes));
        out.writeShort ((short) frameBytes);
        out.writeShort (16);
        out.writeShort (22);
        out.writeShort (16);
        out.writeInt ((int) mask);
        // KSDATAFORMAT_SUBTYPE_PCM
        const uint8_t pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, 16);
        out.write ("data", 4);
        out.writeInt (frameBytes);
        out.writeRepeatedByte (0, (size_t) frameBytes);
        return out.getMemoryBlock();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Bytes in { data, size };
    switch (in.take (1) % 4)
    {
        case 0:
        {
            AVChannelLayout layout {};
            av_channel_layout_from_mask (&layout, in.take (8));
            fromFfmpeg (layout);
            av_channel_layout_uninit (&layout);
            break;
        }
        case 1:
        {
            const auto n = (int) std::min<size_t> (in.size / 2, 1024);
            AVChannelLayout layout {};
            layout.order = AV_CHANNEL_ORDER_CUSTOM;
            layout.nb_channels = n;
            layout.u.map = static_cast<AVChannelCustom*> (av_calloc ((size_t) std::max (n, 1), sizeof (AVChannelCustom)));
            // Any channel FFmpeg can name: none (-1), the named positions, unused, unknown and the
            // ambisonic ones, up to AV_CHAN_AMBISONIC_END.
            for (int i = 0; i < n; ++i)
                layout.u.map[i].id = (AVChannel) ((int) (in.take (2) % (AV_CHAN_AMBISONIC_END + 2)) - 1);
            fromFfmpeg (layout);
            av_channel_layout_uninit (&layout);
            break;
        }
        case 2:
        {
            AVChannelLayout layout {};
            av_channel_layout_default (&layout, (int) in.take (2));
            layout.order = AV_CHANNEL_ORDER_UNSPEC;
            fromFfmpeg (layout);
            av_channel_layout_uninit (&layout);
            break;
        }
        default:
        {
            const auto channels = (int) in.take (2);
            const auto mask = (uint32_t) in.take (4);
            if (channels == 0)
                break;
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (
                wav.createReaderFor (new juce::MemoryInputStream (wavWithMask (channels, mask), true), true));
            // The framework's reader takes a count of 32768 channels or more as negative and hands it
            // on sign-extended (the measurement turns such a file away as too wide): no channels.
            if (reader != nullptr)
                use (ChannelLayout::of (*reader), std::max (0, (int) reader->numChannels));
            break;
        }
    }
    return 0;
}
