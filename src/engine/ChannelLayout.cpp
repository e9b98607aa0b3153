#include "engine/ChannelLayout.h"

#include "engine/FfmpegAudioFormatReader.h"

namespace
{
    using Set = juce::AudioChannelSet;
    using Type = ChannelLayout::Type;

    bool isPlaced (Type t) noexcept
    {
        return (t >= Set::left && t <= Set::wideRight) || t == Set::topSideLeft || t == Set::topSideRight;
    }

    // The order the FLAC format fixes for files that state nothing else. Ogg Vorbis, which fixes one
    // too, is read through FFmpeg, whose decoder reports its channels as a layout of their own.
    std::vector<Type> flacOrder (int numChannels)
    {
        switch (numChannels)
        {
            case 3: return { Set::left, Set::right, Set::centre };
            case 4: return { Set::left, Set::right, Set::leftSurround, Set::rightSurround };
            case 5: return { Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround };
            case 6: return { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround };
            case 7: return { Set::left, Set::right, Set::centre, Set::LFE, Set::centreSurround,
                             Set::leftSurroundSide, Set::rightSurroundSide };
            case 8: return { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundRear,
                             Set::rightSurroundRear, Set::leftSurroundSide, Set::rightSurroundSide };
            default: return {};
        }
    }

    const char* shortName (Type t) noexcept
    {
        switch (t)
        {
            case Set::left:              return "L";
            case Set::right:             return "R";
            case Set::centre:            return "C";
            case Set::LFE:               return "LFE";
            case Set::leftSurround:      return "Ls";
            case Set::rightSurround:     return "Rs";
            case Set::leftCentre:        return "Lc";
            case Set::rightCentre:       return "Rc";
            case Set::centreSurround:    return "Cs";
            case Set::leftSurroundSide:  return "Lss";
            case Set::rightSurroundSide: return "Rss";
            case Set::topMiddle:         return "Tc";
            case Set::topFrontLeft:      return "Tfl";
            case Set::topFrontCentre:    return "Tfc";
            case Set::topFrontRight:     return "Tfr";
            case Set::topRearLeft:       return "Trl";
            case Set::topRearCentre:     return "Trc";
            case Set::topRearRight:      return "Trr";
            case Set::LFE2:              return "LFE2";
            case Set::leftSurroundRear:  return "Lb";
            case Set::rightSurroundRear: return "Rb";
            case Set::wideLeft:          return "Lw";
            case Set::wideRight:         return "Rw";
            case Set::topSideLeft:       return "Tsl";
            case Set::topSideRight:      return "Tsr";
            default:                     return nullptr;
        }
    }
}

ChannelLayout::ChannelLayout (std::vector<Type> channelTypes, Source source)
    : types (std::move (channelTypes)), from (source)
{
}

ChannelLayout ChannelLayout::of (juce::AudioFormatReader& reader)
{
    const auto n = (int) reader.numChannels;
    if (dynamic_cast<FfmpegAudioFormatReader*> (&reader) != nullptr)
        return fromChannelSet (reader.getChannelLayout(), n, Source::file);

    const auto format = reader.getFormatName();
    // The framework's WAV reader guesses a layout when the file has no channel mask: only a mask counts.
    if (format == "WAV file" && reader.metadataValues.containsKey ("ChannelMask"))
        return fromChannelSet (reader.getChannelLayout(), n, Source::file);

    auto fixed = format == "FLAC file" ? flacOrder (n) : std::vector<Type>();
    if (! fixed.empty())
        return { std::move (fixed), Source::formatOrder };
    return commonOrder (n);
}

ChannelLayout ChannelLayout::fromChannelSet (const juce::AudioChannelSet& set, int numChannels, Source source)
{
    if (set.size() != numChannels)
        return commonOrder (numChannels);

    // Each position is looked for in the set rather than each channel's type read from it: the
    // framework numbers unplaced channels from discreteChannel0 upwards, past what its type can hold
    // from the 129th on.
    std::vector<Type> channelTypes ((size_t) numChannels, Set::unknown);
    bool anyPlaced = false;
    const auto place = [&] (Type t)
    {
        if (const auto c = set.getChannelIndexForType (t); c >= 0 && c < numChannels)
        {
            channelTypes[(size_t) c] = t;
            anyPlaced = true;
        }
    };
    for (int t = Set::left; t <= Set::wideRight; ++t)
        if (isPlaced ((Type) t))
            place ((Type) t);
    place (Set::topSideLeft);
    place (Set::topSideRight);
    if (! anyPlaced)
        return commonOrder (numChannels);
    return { std::move (channelTypes), source };
}

ChannelLayout ChannelLayout::commonOrder (int numChannels)
{
    switch (numChannels)
    {
        case 1: return { { Set::centre }, Source::commonOrder };
        case 2: return { { Set::left, Set::right }, Source::commonOrder };
        case 6: return { { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround },
                         Source::commonOrder };
        case 8: return { { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround,
                           Set::leftSurroundRear, Set::rightSurroundRear },
                         Source::commonOrder };
        default: return { std::vector<Type> ((size_t) std::max (0, numChannels), Set::unknown), Source::unknown };
    }
}

double ChannelLayout::weightOf (Type t) noexcept
{
    switch (t)
    {
        case Set::LFE:
        case Set::LFE2:
            return 0.0;
        // The surrounds, at ear height beside and behind the listener. The Recommendation's +1.5 dB
        // covers 60 to 120 degrees off centre, where 5.1's surrounds sit; a channel mask cannot tell
        // those from 7.1's back pair further round (WAV calls both "back"), so every surround is
        // weighted alike, as the common meters weight them. Top channels stay at 1.0.
        case Set::leftSurround:
        case Set::rightSurround:
        case Set::centreSurround:
        case Set::leftSurroundSide:
        case Set::rightSurroundSide:
        case Set::leftSurroundRear:
        case Set::rightSurroundRear:
            return 1.41;
        default:
            return 1.0;
    }
}

double ChannelLayout::weight (int channel) const noexcept
{
    return channel >= 0 && channel < size() ? weightOf (types[(size_t) channel]) : 1.0;
}

juce::String ChannelLayout::name (int channel) const
{
    if (size() == 1)
        return "M";
    const auto* known = channel >= 0 && channel < size() ? shortName (types[(size_t) channel]) : nullptr;
    return known != nullptr ? juce::String (known) : "Ch" + juce::String (channel + 1);
}

juce::String ChannelLayout::layoutName() const
{
    int lowFrequency = 0;
    for (auto t : types)
    {
        if (t == Set::unknown)
            return juce::String (size()) + " ch";
        lowFrequency += t == Set::LFE || t == Set::LFE2 ? 1 : 0;
    }
    return juce::String (size() - lowFrequency) + "." + juce::String (lowFrequency);
}

const char* ChannelLayout::sourceName (Source s) noexcept
{
    switch (s)
    {
        case Source::file:        return "file";
        case Source::formatOrder: return "format order";
        case Source::commonOrder: return "common order";
        case Source::unknown:     break;
    }
    return "unknown";
}
