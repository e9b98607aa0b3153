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

    // Room in the record's histories that these meters add to, for `blocks` blocks.
    void reserve (FileMeasurement& record, int blocks) const;

    void beginBlock() noexcept;
    // The driver's read buffer (channelsToRead() channels) after its engines have processed it.
    void process (const float* const* channels, int numSamples, const MeterEngine& firstTwo);
    // After the driver's engines ended the block: all channels' momentary and short-term loudness in
    // place of the first two's, and the precise true peaks in place of the 4x ones where the record
    // takes them; each channel's block peak added to the record's histories.
    void endBlock (MeterReadings& readings, FileMeasurement& record);
    // The highest true peak (dBTP) over every channel so far, as the record takes it; missing when
    // only the first two are measured.
    float truePeakDbtp() const noexcept;
    // The channel that holds it.
    int truePeakChannel() const noexcept;
    // Every sample is in: the precise peaks search what they still hold back, so that the last
    // block's figures are the file's.
    void endOfInput();

    // After the last block: integrated loudness and range over all channels, where they are all measured.
    void computeGatedReadings (MeterReadings& readings) const;
    // Completes the record: the sample peak over every channel, the per-channel figures.
    void finish (FileMeasurement& record);

private:
    ExtendedMeters (const MeasureFileOptions& options, ChannelLayout layout, int fileChannels, double sampleRate);

    float preciseDbtp (size_t channel) const noexcept;
    float channelTruePeakDbtp (int channel) const noexcept;   // all channels measured: as the record takes it

    ChannelLayout layout;
    const int fileChannels;
    const bool allChannels, dualMono, preciseInRecord;
    bool inputEnded = false;
    float fourTimesLeft = MeterReadings::missingLevel, fourTimesRight = MeterReadings::missingLevel;
    MultichannelMeter multichannel;                 // only when every channel is measured
    std::vector<PreciseTruePeak> precise;           // one per measured channel, when asked for
};
