/*
 * Maps the channel positions FFmpeg reports onto the framework's channel types, one channel at a
 * time through typeOf. The first channel with no type, or one that does not come after the
 * previous channel in the framework's type order, makes the whole layout discrete.
 */
#include "engine/FfmpegChannelSet.h"

extern "C"
{
#include <libavutil/channel_layout.h>
}

namespace
{
    using Set = juce::AudioChannelSet;

    // The first eighteen positions are numbered alike in FFmpeg and in WAV's channel mask, which the
    // framework's channel types follow one above.
    Set::ChannelType typeOf (AVChannel channel) noexcept
    {
        // Only this run of positions is numbered alike; the five named below are mapped one by
        // one, and any other position gives unknown.
        if (channel >= AV_CHAN_FRONT_LEFT && channel <= AV_CHAN_TOP_BACK_RIGHT)
            return (Set::ChannelType) (channel + 1);
        switch (channel)
        {
            case AV_CHAN_WIDE_LEFT:       return Set::wideLeft;
            case AV_CHAN_WIDE_RIGHT:      return Set::wideRight;
            case AV_CHAN_LOW_FREQUENCY_2: return Set::LFE2;
            case AV_CHAN_TOP_SIDE_LEFT:   return Set::topSideLeft;
            case AV_CHAN_TOP_SIDE_RIGHT:  return Set::topSideRight;
            default:                      return Set::unknown;
        }
    }
}

juce::AudioChannelSet ffmpegChannelSet (const AVChannelLayout& layout)
{
    const auto n = layout.nb_channels;
    Set set;
    // Types must rise strictly, so a repeated position (two front lefts, say) compares equal and
    // also ends in discrete channels; an empty layout gives an empty set.
    int previous = Set::unknown;
    for (int i = 0; i < n; ++i)
    {
        const auto type = typeOf (av_channel_layout_channel_from_index (&layout, (unsigned int) i));
        if (type == Set::unknown || (int) type <= previous)
            return Set::discreteChannels (std::max (0, n));
        set.addChannel (type);
        previous = (int) type;
    }
    return set;
}
