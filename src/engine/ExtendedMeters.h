#pragma once

#include "engine/ChannelFigures.h"
#include "engine/ChannelLayout.h"
#include "engine/FileMeasurement.h"
#include "engine/MeasureFileOptions.h"
#include "engine/MultichannelMeter.h"
#include "engine/PreciseTruePeak.h"

#include <memory>
#include <vector>

// What measureFile's options add to the window's measurement of one file, run beside the driver's
// own engines: every channel of a wide file measured together, the precise true peak, per-channel
// figures. The driver's engines keep measuring the first two channels as the window does (they still
// give the correlation, the mono loss and the stereo picture); these meters replace the loudness and
// widen the peaks where the options say so.
class ExtendedMeters
{
public:
    // Nothing to add (default options, no figures wanted): null, and the driver runs as the window's.
    static std::unique_ptr<ExtendedMeters> create (const MeasureFileOptions& options, juce::AudioFormatReader& reader,
                                                   bool figuresWanted);

    // The channels the driver reads: every one when they are all measured, else the first two.
    int channelsToRead() const noexcept;
    // A one-channel file measured as two identical channels.
    bool measuresDualMono() const noexcept { return dualMono; }
    // How many channels the record says were measured.
    int channelsMeasured (int firstTwoChannels) const noexcept;

    void beginBlock() noexcept;
    // The driver's read buffer (channelsToRead() channels) after its engines have processed it.
    void process (const float* const* channels, int numSamples, const MeterEngine& firstTwo);
    // Replaces the first two channels' momentary and short-term loudness with all channels'.
    void endBlock (MeterReadings& readings);
    // The highest 4x true peak (dBTP) over every channel so far; missing when only the first two are measured.
    float truePeakDbtp() const noexcept;

    // After the last block: integrated loudness and range over all channels, where they are all measured.
    void computeGatedReadings (MeterReadings& readings) const;
    // Completes the record (the sample peak over every channel) and gives the per-channel figures.
    void finish (FileMeasurement& record, ChannelFigures& figures);

private:
    ExtendedMeters (const MeasureFileOptions& options, ChannelLayout layout, int fileChannels, double sampleRate);

    ChannelLayout layout;
    const int fileChannels;
    const bool allChannels, dualMono;
    MultichannelMeter multichannel;                 // only when every channel is measured
    std::vector<PreciseTruePeak> precise;           // one per measured channel, when asked for
};
