#pragma once

#include "engine/MeterEngine.h"

#include <memory>
#include <vector>

// Every channel of a file measured together: momentary, short-term and gated integrated loudness and
// the loudness range over all channels, each weighted by where it plays (BS.1770), and each channel's
// sample peak and 4x true peak.
//
// The channels are taken in pairs by meter engines, so K-weighting and peaks are the stereo meter's
// own, to the last bit; each sub-block, their channels' powers are weighted, summed and handed to one
// more engine, which gates and windows them as it would its own.
class MultichannelMeter
{
public:
    // One weight per channel (0 leaves a channel out of the loudness; its peaks are still measured).
    void prepare (double sampleRate, const std::vector<double>& channelWeights);

    int getNumChannels() const noexcept { return (int) weights.size(); }

    void beginBlock() noexcept;
    // channelData holds one pointer per channel.
    void process (const float* const* channelData, int numSamples) noexcept;
    // Momentary and short-term loudness over all channels into `readings`; each channel's peaks kept.
    void endBlock (MeterReadings& readings) noexcept;
    // Integrated loudness and loudness range over all channels.
    void computeGatedReadings (MeterReadings& readings) const;

    // What a channel's highest 4x interpolated value (linear) since beginBlock() can at most be (see MeterEngine).
    double blockTruePeakBound (int channel) const noexcept;
    // The file so far, as the record gives them: the highest true peak (dBTP) and block sample peak (dBFS).
    float truePeakDbtp (int channel) const noexcept;
    float samplePeakDbfs (int channel) const noexcept { return samplePeaks[(size_t) channel]; }
    // The largest sample of a channel (dBFS) in the block endBlock() just ended.
    float blockSamplePeakDbfs (int channel) const noexcept;

private:
    const MeterEngine& engineOf (int channel) const noexcept { return *pairs[(size_t) channel / 2]; }

    std::vector<double> weights;
    std::vector<std::unique_ptr<MeterEngine>> pairs;   // channels 0 and 1, 2 and 3, ...; an odd last one alone
    std::vector<MeterReadings> pairReadings;
    std::vector<float> samplePeaks;
    MeterEngine gate;                                   // fed the weighted sub-block powers only
    int subBlockLength = 4800, subBlockFill = 0;
};
