/*
 * Meters a file of any channel count by splitting its channels into pairs, each run by its own
 * one- or two-channel MeterEngine, which measures peaks and each channel's K-weighted power. A
 * separate loudness-only engine, gate, receives a weighted sum of those powers at each sub-block
 * end. From that sum it gives the momentary, short-term and gated readings for all the channels
 * together. Calls go prepare first, then beginBlock, process (one or more pieces) and endBlock for
 * each block, and computeGatedReadings after the last block.
 */
#include "engine/MultichannelMeter.h"

#include "engine/MeterRules.h"

#include <algorithm>
#include <cmath>

void MultichannelMeter::prepare (double sampleRate, const std::vector<double>& channelWeights)
{
    weights = channelWeights;
    const auto n = getNumChannels();
    // The division rounds up: five channels make three pairs, and std::min gives the last pair 5 -
    // 4 = 1 channel.
    const auto numPairs = (size_t) (n + 1) / 2;
    // Existing engines are kept and reused, missing ones are created, and resize drops any
    // surplus.
    while (pairs.size() < numPairs)
        pairs.push_back (std::make_unique<MeterEngine>());
    pairs.resize (numPairs);
    for (size_t k = 0; k < numPairs; ++k)
        pairs[k]->prepare (sampleRate, std::min (2, n - 2 * (int) k));
    pairReadings.assign (numPairs, {});
    samplePeaks.assign ((size_t) n, MeterReadings::missingLevel);

    gate.prepare (sampleRate, 1, true);
    // This is the length that process cuts its pieces to, so they end exactly where a sub-block
    // ends.
    subBlockLength = (int) meterrules::blockLength (sampleRate);
    subBlockFill = 0;
}

void MultichannelMeter::beginBlock() noexcept
{
    for (auto& e : pairs)
        e->beginBlock();
}

void MultichannelMeter::process (const float* const* channelData, int numSamples) noexcept
{
    const auto n = getNumChannels();
    for (int done = 0; done < numSamples;)
    {
        // Pieces end where sub-blocks end, so that every engine has just completed one there.
        const auto length = std::min (numSamples - done, subBlockLength - subBlockFill);
        for (size_t k = 0; k < pairs.size(); ++k)
        {
            // For a one-channel last pair, the second pointer repeats the last channel, which is
            // how MeterEngine takes a single channel.
            const auto first = 2 * (int) k, second = std::min (first + 1, n - 1);
            const float* pair[2] = { channelData[first] + done, channelData[second] + done };
            pairs[k]->process (pair, length);
        }

        subBlockFill += length;
        if (subBlockFill == subBlockLength)
        {
            subBlockFill = 0;
            double power = 0.0;
            // Each channel's weight multiplies its engine's last sub-block power, and c % 2 picks
            // left or right within the pair.
            for (int c = 0; c < n; ++c)
                power += weights[(size_t) c] * engineOf (c).lastSubBlockPower (c % 2);
            gate.addSubBlockPower (power);
        }
        done += length;
    }
}

void MultichannelMeter::endBlock (MeterReadings& readings) noexcept
{
    for (size_t k = 0; k < pairs.size(); ++k)
        pairs[k]->endBlock (pairReadings[k]);
    for (int c = 0; c < getNumChannels(); ++c)
    {
        const auto& r = pairReadings[(size_t) c / 2];
        auto& highest = samplePeaks[(size_t) c];
        // samplePeaks keeps each channel's highest block sample peak across all blocks so far.
        highest = std::max (highest, c % 2 == 0 ? r.blockPeakLeftDbfs : r.blockPeakRightDbfs);
    }

    MeterReadings all;
    gate.endBlock (all);
    readings.momentaryLufs = all.momentaryLufs;
    readings.shortTermLufs = all.shortTermLufs;
}

void MultichannelMeter::computeGatedReadings (MeterReadings& readings) const
{
    gate.computeGatedReadings (readings);
}

double MultichannelMeter::blockTruePeakBound (int channel) const noexcept
{
    return engineOf (channel).blockTruePeakBound (channel % 2);
}

float MultichannelMeter::truePeakDbtp (int channel) const noexcept
{
    const auto& r = pairReadings[(size_t) channel / 2];
    return channel % 2 == 0 ? r.truePeakLeftDbtp : r.truePeakRightDbtp;
}

float MultichannelMeter::blockSamplePeakDbfs (int channel) const noexcept
{
    const auto& r = pairReadings[(size_t) channel / 2];
    return channel % 2 == 0 ? r.blockPeakLeftDbfs : r.blockPeakRightDbfs;
}
