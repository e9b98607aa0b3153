#include "engine/ExtendedMeters.h"

#include "engine/MeterRules.h"

#include <algorithm>
#include <cmath>

namespace
{
    double linearToDb (double amplitude) noexcept
    {
        return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : ChannelFigures::missingLevel;
    }
}

std::unique_ptr<ExtendedMeters> ExtendedMeters::create (const MeasureFileOptions& options, juce::AudioFormatReader& reader,
                                                        bool figuresWanted)
{
    const auto channels = (int) reader.numChannels;
    const bool changesSomething = options.precisePeak || (options.dualMono && channels == 1)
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
      dualMono (options.dualMono && channels == 1)
{
    if (allChannels)
    {
        std::vector<double> weights;
        for (int c = 0; c < fileChannels; ++c)
            weights.push_back (layout.weight (c));
        multichannel.prepare (sampleRate, weights);
    }
    if (options.precisePeak)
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
        const auto bound = allChannels ? multichannel.blockTruePeakBound ((int) c) : firstTwo.blockTruePeakBound ((int) c);
        precise[c].add (channels[c], numSamples, bound);
    }
}

void ExtendedMeters::endBlock (MeterReadings& readings)
{
    if (allChannels)
        multichannel.endBlock (readings);
}

float ExtendedMeters::truePeakDbtp() const noexcept
{
    auto highest = MeterReadings::missingLevel;
    if (allChannels)
        for (int c = 0; c < fileChannels; ++c)
            highest = std::max (highest, multichannel.truePeakDbtp (c));
    return highest;
}

void ExtendedMeters::computeGatedReadings (MeterReadings& readings) const
{
    if (allChannels)
        multichannel.computeGatedReadings (readings);
}

void ExtendedMeters::finish (FileMeasurement& record, ChannelFigures& figures)
{
    figures = {};
    figures.layoutSource = ChannelLayout::sourceName (layout.source());
    figures.allChannels = allChannels;
    figures.dualMono = dualMono;
    figures.precise = ! precise.empty();

    const auto measured = allChannels ? fileChannels : std::min (fileChannels, 2);
    for (int c = 0; c < measured; ++c)
    {
        ChannelFigures::Channel channel;
        channel.name = layout.name (c);
        channel.weight = allChannels ? layout.weight (c) : 1.0;
        if (allChannels)
        {
            channel.samplePeakDbfs = multichannel.samplePeakDbfs (c);
            channel.truePeakDbtp = multichannel.truePeakDbtp (c);
        }
        else
        {
            channel.samplePeakDbfs = meterrules::largestLevel (c == 0 ? record.samplePeakLeftHistory : record.samplePeakRightHistory);
            channel.truePeakDbtp = c == 0 ? record.truePeakLeftDbtp : record.truePeakRightDbtp;
        }
        if (! precise.empty())
        {
            precise[(size_t) c].finish();
            channel.preciseTruePeakDbtp = linearToDb (precise[(size_t) c].highest());
        }
        figures.channels.push_back (channel);
    }

    if (allChannels)
        record.samplePeakMaxDbfs = figures.samplePeakDbfs();
}
