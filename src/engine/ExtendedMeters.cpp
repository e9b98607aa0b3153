/*
 * Builds the extra meters only when the options or a request for figures call for them, then runs
 * them beside the driver's engines. For each block the driver calls beginBlock, process and
 * endBlock, then endOfInput once input runs out, then computeGatedReadings and finish. endBlock
 * overwrites readings the driver's engines already filled. Per-channel state lives in a
 * MultichannelMeter when every channel is measured, and in one PreciseTruePeak per measured
 * channel when the precise peak is asked for.
 */
#include "engine/ExtendedMeters.h"

#include "engine/MeterRules.h"

#include <algorithm>
#include <cmath>

namespace
{
    double linearToDb (double amplitude) noexcept
    {
        // A zero or negative amplitude maps to missingLevel rather than minus infinity; 0.5 gives
        // about -6.02 dB.
        return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : ChannelFigures::missingLevel;
    }
}

std::unique_ptr<ExtendedMeters> ExtendedMeters::create (const MeasureFileOptions& options, juce::AudioFormatReader& reader,
                                                        bool figuresWanted)
{
    const auto channels = (int) reader.numChannels;
    // For example, a mono file with dualMono set, or a six-channel file with Channels::all,
    // changes the measurement; a stereo file with default options and no figures wanted gets null.
    const bool changesSomething = options.measuresPrecise() || (options.dualMono && channels == 1)
                                  || (options.channels == MeasureFileOptions::Channels::all && channels > 2);
    if (! changesSomething && ! figuresWanted)
        return {};
    return std::unique_ptr<ExtendedMeters> (new ExtendedMeters (options, ChannelLayout::of (reader), channels,
                                                                reader.sampleRate));
}

ExtendedMeters::ExtendedMeters (const MeasureFileOptions& options, ChannelLayout channelLayout, int channels,
                                double sampleRate)
    : layout (std::move (channelLayout)),
      fileChannels (channels),
      allChannels (options.channels == MeasureFileOptions::Channels::all && channels > 2),
      dualMono (options.dualMono && channels == 1),
      preciseInRecord (options.preciseInRecord)
{
    if (allChannels)
    {
        std::vector<double> weights;
        // Weights follow the file's channel order, so a six-channel file in common order gives 1,
        // 1, 1, 0, 1.41, 1.41.
        for (int c = 0; c < fileChannels; ++c)
            weights.push_back (layout.weight (c));
        multichannel.prepare (sampleRate, weights);
    }
    if (options.measuresPrecise())
        precise.resize ((size_t) (allChannels ? fileChannels : std::min (fileChannels, 2)));
}

int ExtendedMeters::channelsToRead() const noexcept
{
    return allChannels ? fileChannels : std::min (fileChannels, 2);
}

int ExtendedMeters::channelsMeasured (int firstTwoChannels) const noexcept
{
    return allChannels ? fileChannels : firstTwoChannels;
}

void ExtendedMeters::reserve (FileMeasurement& record, int blocks) const
{
    if (! allChannels)
        return;
    // Sized here so endBlock can index each channel's history directly.
    record.channelPeakHistories.resize ((size_t) fileChannels);
    for (auto& history : record.channelPeakHistories)
        history.ensureStorageAllocated (blocks);
    record.allChannelsTruePeakHistory.ensureStorageAllocated (blocks);
}

void ExtendedMeters::beginBlock() noexcept
{
    if (allChannels)
        multichannel.beginBlock();
}

void ExtendedMeters::process (const float* const* channels, int numSamples, const MeterEngine& firstTwo)
{
    if (allChannels)
        multichannel.process (channels, numSamples);

    // The 4x peak of the block so far bounds what the piece just read can hold.
    for (size_t c = 0; c < precise.size(); ++c)
    {
        // Each channel's bound comes from whichever meter reads that same channel.
        const auto bound = allChannels ? multichannel.blockTruePeakBound ((int) c) : firstTwo.blockTruePeakBound ((int) c);
        precise[c].add (channels[c], numSamples, bound);
    }
}

float ExtendedMeters::preciseDbtp (size_t channel) const noexcept
{
    return (float) linearToDb (precise[channel].highest());
}

void ExtendedMeters::endBlock (MeterReadings& readings, FileMeasurement& record)
{
    // Kept before the precise figures may replace them below, because finish reports the 4x peaks
    // per channel in the two-channel mode.
    fourTimesLeft = readings.truePeakLeftDbtp;
    fourTimesRight = readings.truePeakRightDbtp;

    if (allChannels)
        multichannel.endBlock (readings);

    // The precise search runs a few dozen samples behind the input, so a peak at the very end of a
    // block can reach the record with the next one.
    if (preciseInRecord && ! precise.empty())
    {
        // With a single precise search and dualMono, the right reading copies the left so both
        // halves of the doubled mono agree.
        readings.truePeakLeftDbtp = preciseDbtp (0);
        if (precise.size() > 1)
            readings.truePeakRightDbtp = preciseDbtp (1);
        else if (dualMono)
            readings.truePeakRightDbtp = readings.truePeakLeftDbtp;
    }

    if (allChannels)
    {
        for (int c = 0; c < fileChannels; ++c)
            record.channelPeakHistories[(size_t) c].add (multichannel.blockSamplePeakDbfs (c));
        // Each block appends the highest true peak so far over all channels, in the form
        // channelTruePeakDbtp gives it.
        record.allChannelsTruePeakHistory.add (truePeakDbtp());
    }
}

float ExtendedMeters::channelTruePeakDbtp (int channel) const noexcept
{
    return preciseInRecord ? preciseDbtp ((size_t) channel) : multichannel.truePeakDbtp (channel);
}

float ExtendedMeters::truePeakDbtp() const noexcept
{
    return allChannels ? channelTruePeakDbtp (truePeakChannel()) : MeterReadings::missingLevel;
}

int ExtendedMeters::truePeakChannel() const noexcept
{
    // Only a strictly higher peak moves `loudest`, so ties keep the lower channel; without all
    // channels it stays 0.
    int loudest = 0;
    if (allChannels)
        for (int c = 1; c < fileChannels; ++c)
            if (channelTruePeakDbtp (c) > channelTruePeakDbtp (loudest))
                loudest = c;
    return loudest;
}

void ExtendedMeters::endOfInput()
{
    // finish calls this too, so the guard keeps the precise searches from being finished twice.
    if (inputEnded)
        return;
    inputEnded = true;
    for (auto& p : precise)
        p.finish();
}

void ExtendedMeters::computeGatedReadings (MeterReadings& readings) const
{
    if (allChannels)
        multichannel.computeGatedReadings (readings);
}

void ExtendedMeters::finish (FileMeasurement& record)
{
    endOfInput();

    auto& figures = record.channelFigures;
    // Cleared first, because channels are appended below and would otherwise pile onto an earlier
    // list.
    figures = {};
    figures.layoutSource = ChannelLayout::sourceName (layout.source());
    figures.layoutName = layout.layoutName();
    figures.fileChannels = fileChannels;
    figures.allChannels = allChannels;
    figures.dualMono = dualMono;
    figures.precise = ! precise.empty();

    const auto measured = allChannels ? fileChannels : std::min (fileChannels, 2);
    for (int c = 0; c < measured; ++c)
    {
        ChannelFigures::Channel channel;
        channel.name = layout.name (c);
        // Layout weights apply only when the loudness is over every channel; otherwise each
        // channel reads 1.0.
        channel.weight = allChannels ? layout.weight (c) : 1.0;
        if (allChannels)
        {
            channel.samplePeakDbfs = multichannel.samplePeakDbfs (c);
            channel.truePeakDbtp = multichannel.truePeakDbtp (c);
        }
        else
        {
            // In the two-channel mode, sample peaks come from the record's left and right
            // histories, and true peaks from the 4x readings saved at the last endBlock.
            channel.samplePeakDbfs = meterrules::largestLevel (c == 0 ? record.samplePeakLeftHistory : record.samplePeakRightHistory);
            channel.truePeakDbtp = c == 0 ? fourTimesLeft : fourTimesRight;
        }
        if (! precise.empty())
            channel.preciseTruePeakDbtp = preciseDbtp ((size_t) c);
        figures.channels.push_back (channel);
    }

    // Only when every channel is measured does the sample peak over all channels replace the
    // record's figure.
    if (allChannels)
        record.samplePeakMaxDbfs = figures.samplePeakDbfs();
}
