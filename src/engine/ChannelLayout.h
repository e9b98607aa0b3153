#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Where each channel of a file plays, and so how much it weighs when every channel is measured
// together (ITU-R BS.1770): front and top channels 1.0, surrounds at the sides and behind the
// listener 1.41 (+1.5 dB), low-frequency effects left out.
//
// The position comes from the file when it says (a WAV's channel mask, the layout FFmpeg reports),
// from the format's own fixed order when it has one (FLAC), and otherwise from the order
// most files of that width use: L R C LFE Ls Rs for six channels, L R C LFE Ls Rs Lb Rb for eight.
// Any other width without a stated layout is taken as full-range channels of weight 1.0.
class ChannelLayout
{
public:
    using Type = juce::AudioChannelSet::ChannelType;

    enum class Source
    {
        file,          // the file states it
        formatOrder,   // the format fixes the order for this many channels
        commonOrder,   // six or eight channels in the order most files use
        unknown        // every channel full range, weight 1.0
    };

    // The layout of the file the reader reads.
    static ChannelLayout of (juce::AudioFormatReader& reader);

    // The channels of `set` in its order; channels it does not place (discrete ones) count as unknown.
    // A set that places none of its channels gives the common order for `numChannels`.
    static ChannelLayout fromChannelSet (const juce::AudioChannelSet& set, int numChannels, Source source);
    static ChannelLayout commonOrder (int numChannels);

    int size() const noexcept { return (int) types.size(); }
    Source source() const noexcept { return from; }

    double weight (int channel) const noexcept;
    // "L", "R", "C", "LFE", "Ls", ...; "M" for the one channel of a mono file; "Ch7" for an unplaced seventh.
    juce::String name (int channel) const;

    // What the channels make together: "5.1", "7.1", "4.0" (full-range channels, then low-frequency
    // ones); "6 ch" when the position of any channel is not known.
    juce::String layoutName() const;

    // "file", "format order", "common order" or "unknown".
    static const char* sourceName (Source) noexcept;

    // The weight BS.1770 gives a loudspeaker position.
    static double weightOf (Type) noexcept;

private:
    ChannelLayout (std::vector<Type> channelTypes, Source source);

    std::vector<Type> types;   // in the file's channel order; Type::unknown where the position is not known
    Source from = Source::unknown;
};
