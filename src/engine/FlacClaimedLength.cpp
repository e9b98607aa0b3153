#include "engine/FlacClaimedLength.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Frame header (sync, block size and rate, channels and width, a frame number, its checksum),
    // one subframe byte and the closing checksum: no frame is shorter than this.
    constexpr juce::int64 smallestFrameBytes = 8;
    constexpr juce::int64 largestFrameSamples = 65535;
    constexpr int streamInfoType = 0;
    constexpr int streamInfoBytes = 34;
}

bool flacClaimedLengthFits (juce::InputStream& in)
{
    const auto start = in.getPosition();
    const auto total = in.getTotalLength();
    const auto judge = [&] (bool fits) { in.setPosition (start); return fits; };

    char marker[4] {};
    if (in.read (marker, 4) != 4 || std::memcmp (marker, "fLaC", 4) != 0)
        return judge (true);   // not for this check to judge (an ID3 tag in front, or no FLAC at all)

    juce::uint64 claimedSamples = 0;
    auto at = in.getPosition();
    for (bool last = false; ! last;)
    {
        juce::uint8 header[4] {};
        in.setPosition (at);
        if (in.read (header, 4) != 4)
            return judge (true);   // what the metadata says is not readable: the reader judges it
        last = (header[0] & 0x80) != 0;
        const auto length = (juce::int64) ((header[1] << 16) | (header[2] << 8) | header[3]);
        if ((header[0] & 0x7f) == streamInfoType && length >= streamInfoBytes)
        {
            juce::uint8 info[streamInfoBytes] {};
            if (in.read (info, streamInfoBytes) != streamInfoBytes)
                return judge (true);
            // 36 bits of total samples at the end of bytes 13 to 17; zero means unknown.
            claimedSamples = ((juce::uint64) (info[13] & 0x0f) << 32) | ((juce::uint64) info[14] << 24)
                           | ((juce::uint64) info[15] << 16) | ((juce::uint64) info[16] << 8) | info[17];
        }
        at += 4 + length;
        if (at > total)
            break;
    }

    const auto audioBytes = std::max<juce::int64> (total - at, 0);
    const auto framesNeeded = (claimedSamples + (juce::uint64) largestFrameSamples - 1) / (juce::uint64) largestFrameSamples;
    return judge (framesNeeded * (juce::uint64) smallestFrameBytes <= (juce::uint64) audioBytes);
}
