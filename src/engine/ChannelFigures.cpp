/*
 * Reduces the per-channel peaks to the highest of each kind through one helper, which is given a
 * pointer to the Channel member to compare.
 */
#include "engine/ChannelFigures.h"

#include <algorithm>

namespace
{
    template <typename Member>
    double largest (const std::vector<ChannelFigures::Channel>& channels, Member member) noexcept
    {
        // Starting at missingLevel means an empty channel list yields missingLevel, and any
        // measured level replaces it.
        auto highest = ChannelFigures::missingLevel;
        for (auto& c : channels)
            highest = std::max (highest, c.*member);
        return highest;
    }
}

double ChannelFigures::truePeakDbtp() const noexcept { return largest (channels, &Channel::truePeakDbtp); }
double ChannelFigures::samplePeakDbfs() const noexcept { return largest (channels, &Channel::samplePeakDbfs); }
double ChannelFigures::preciseTruePeakDbtp() const noexcept { return largest (channels, &Channel::preciseTruePeakDbtp); }
