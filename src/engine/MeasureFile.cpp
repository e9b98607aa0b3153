#include "engine/MeasureFile.h"

#include "engine/ExtendedMeters.h"
#include "engine/MeterEngine.h"
#include "engine/MeterRules.h"
#include "engine/OpenedAudioFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    const juce::String couldNotRead ("Could not read this file. The format may not be supported.");
    const juce::String noAudio ("This file has no audio in it.");
    const juce::String stoppedPartWay ("The file stopped part way through.");
    const juce::String cancelled ("Cancelled.");

    // Samples per channel handed to the reader at once; a 100 ms block is read in pieces of at most
    // this size, so a header declaring an absurd rate cannot make the read buffer huge.
    constexpr int readChunk = 1 << 16;

    // The framework's PCM readers step through a file in a 5760-byte buffer and cannot take frames
    // wider than that; wider claims come from damaged headers, never from real deliveries.
    constexpr unsigned int maxChannels = 256;
    constexpr double maxSampleRate = 1.0e9;

    juce::File fileForPath (const juce::String& path)
    {
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // The opening of a file that has to be counted first shows as the first half of the progress;
    // measuring fills the rest from wherever the opening left it, so the fraction never goes back.
    constexpr double openingShare = 0.5;

    // A record that knows only which file it is: where every outcome starts.
    FileMeasurement recordFor (const juce::String& path)
    {
        FileMeasurement record;
        record.path = path;
        record.fileName = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
        return record;
    }

    FileMeasurement measure (const juce::String& path, juce::AudioFormatManager& formatManager,
                             double truePeakThreshold, const std::function<bool (double)>& progress,
                             const MeasureFileOptions& options, ChannelFigures* figures)
    {
        auto record = recordFor (path);

        double shown = 0.0;   // the largest fraction handed to `progress` so far
        OpenedAudioFile::Observer watchOpening;
        if (progress)
            watchOpening = [&] (double fraction)
            {
                shown = std::max (shown, openingShare * fraction);
                return progress (shown);
            };

        auto opened = OpenedAudioFile::open (fileForPath (path), formatManager, watchOpening);
        if (opened.wasAbandoned())
        {
            record.errorText = cancelled;
            return record;
        }

        auto* reader = opened.getReader();
        if (reader == nullptr || reader->numChannels > maxChannels
            || ! std::isfinite (reader->sampleRate) || reader->sampleRate > maxSampleRate
            || ! opened.hasReadableSampleWidth())
        {
            record.errorText = couldNotRead;
            return record;
        }
        const auto openedAt = shown;

        const auto sampleRate = reader->sampleRate;
        const auto length = reader->lengthInSamples;
        record.sampleRate = sampleRate;
        record.lengthInSamples = length;
        record.durationSeconds = sampleRate > 0.0 ? (double) length / sampleRate : 0.0;

        if (reader->numChannels < 1 || ! (sampleRate > 0.0) || length < 1)
        {
            record.errorText = noAudio;
            return record;
        }

        const auto fileChannels = (int) reader->numChannels;
        const auto extended = ExtendedMeters::create (options, *reader, figures != nullptr);
        // Dual mono: the one channel is measured as both channels of a stereo pair.
        const auto channels = extended != nullptr && extended->measuresDualMono() ? 2 : std::min (fileChannels, 2);
        record.channelsMeasured = extended != nullptr ? extended->channelsMeasured (channels) : channels;
        record.isMono = fileChannels == 1;

        MeterEngine engine, monoEngine;
        engine.prepare (sampleRate, channels);
        if (channels == 2)
            monoEngine.prepare (sampleRate, 1, true);   // the mono sum only needs its loudness

        const auto blockLength = std::max (1LL, std::llround (sampleRate * 0.1));
        const auto expectedBlocks = std::min (record.durationSeconds * 10.0, (double) (1 << 20));
        const auto reserve = (int) expectedBlocks + 16;
        for (auto* history : { &record.momentaryHistory, &record.shortTermHistory, &record.correlationHistory,
                               &record.samplePeakLeftHistory, &record.samplePeakRightHistory })
            history->ensureStorageAllocated (reserve);

        // Only the channels measured are taken from the reader: the first two unless all are measured.
        const auto bufferLength = (int) std::min<long long> (blockLength, readChunk);
        const auto readChannels = extended != nullptr ? extended->channelsToRead() : std::min (fileChannels, 2);
        std::vector<std::vector<float>> buffers ((size_t) std::max (2, readChannels), std::vector<float> ((size_t) bufferLength));
        std::vector<float*> readInto;
        for (auto& b : buffers)
            readInto.push_back (b.data());
        const float* engineChannels[2] = { readInto[0], fileChannels >= 2 ? readInto[1] : readInto[0] };

        MeterReadings readings, monoReadings;
        double previousHighest = FileMeasurement::missingLevel;
        double midEnergy = 0.0, sideEnergy = 0.0;

        for (juce::int64 position = 0; position < length;)
        {
            const auto blockSamples = std::min<juce::int64> (length - position, blockLength);

            engine.beginBlock();
            if (extended != nullptr)
                extended->beginBlock();

            for (juce::int64 done = 0; done < blockSamples;)
            {
                const auto n = (int) std::min<juce::int64> (blockSamples - done, bufferLength);
                for (int c = 0; c < readChannels; ++c)
                    std::fill (readInto[(size_t) c], readInto[(size_t) c] + n, 0.0f);

                if (! reader->read (readInto.data(), readChannels, position + done, n) || opened.isCut())
                {
                    record.errorText = stoppedPartWay;
                    return record;
                }

                // Two channels: the mono sum (left + right) * 0.5 is formed and measured alongside.
                if (channels == 2)
                    MeterEngine::processWithMonoSum (engine, monoEngine, engineChannels, n);
                else
                    engine.process (engineChannels, n);
                if (extended != nullptr)
                    extended->process (readInto.data(), n, engine);

                record.accumulateImage (engineChannels, n, channels, midEnergy, sideEnergy);
                done += n;
            }

            engine.endBlock (readings);
            if (extended != nullptr)
                extended->endBlock (readings);   // all channels' loudness, where they are all measured

            const auto blockStart = (double) position / sampleRate;
            record.momentaryHistory.add (readings.momentaryLufs);
            record.shortTermHistory.add (readings.shortTermLufs);
            record.samplePeakLeftHistory.add (readings.blockPeakLeftDbfs);
            record.samplePeakRightHistory.add (record.isMono ? readings.blockPeakLeftDbfs : readings.blockPeakRightDbfs);

            if (record.isMono || ! readings.correlationIsValid)
            {
                record.correlationHistory.add (1.0f);
            }
            else
            {
                record.correlationHistory.add (readings.correlation);
                if (readings.correlation < 0.0f)
                    record.negativeCorrelationSeconds += 0.1;
            }

            auto highest = (double) std::max (readings.truePeakLeftDbtp, readings.truePeakRightDbtp);
            if (extended != nullptr)
                highest = std::max (highest, (double) extended->truePeakDbtp());
            if (highest > previousHighest + 1e-6 && highest > truePeakThreshold)
                record.truePeakOvers.add ({ blockStart, highest });
            previousHighest = std::max (previousHighest, highest);

            position += blockSamples;

            const auto fraction = position == length ? 1.0
                                                     : openedAt + (1.0 - openedAt) * (double) position / (double) length;
            if (progress && ! progress (fraction))
            {
                record.errorText = cancelled;
                return record;
            }
        }

        engine.computeGatedReadings (readings);
        const double firstTwoLoudness = readings.integratedLufs;   // the mono loss is the first two channels'
        if (extended != nullptr)
            extended->computeGatedReadings (readings);
        record.integratedLufs = readings.integratedLufs;
        record.loudnessRangeLu = readings.rangeLu;
        record.hasLoudnessRange = readings.rangeIsValid;
        record.rangeLowLufs = readings.rangeLowLufs;
        record.rangeHighLufs = readings.rangeHighLufs;
        record.truePeakLeftDbtp = readings.truePeakLeftDbtp;
        record.truePeakRightDbtp = record.isMono ? readings.truePeakLeftDbtp : readings.truePeakRightDbtp;
        record.samplePeakMaxDbfs = std::max (meterrules::largestLevel (record.samplePeakLeftHistory),
                                             meterrules::largestLevel (record.samplePeakRightHistory));

        if (channels == 2)
        {
            monoEngine.computeGatedReadings (monoReadings);
            const double stereoLoudness = firstTwoLoudness, monoLoudness = monoReadings.integratedLufs;
            if (stereoLoudness > FileMeasurement::missingBelow && monoLoudness > FileMeasurement::missingBelow)
                record.monoLossLu = std::max (0.0, stereoLoudness - (monoLoudness + 3.01));
        }

        record.sideToMidRatio = midEnergy > 0.0 ? std::sqrt (sideEnergy / midEnergy) : 0.0;
        if (extended != nullptr)
        {
            ChannelFigures unwanted;
            extended->finish (record, figures != nullptr ? *figures : unwanted);
        }
        record.measured = true;
        return record;
    }
}

FileMeasurement measureFile (const juce::String& path,
                             juce::AudioFormatManager& formatManager,
                             double truePeakThreshold,
                             const std::function<bool (double)>& progress)
{
    return measureFileWithOptions (path, formatManager, truePeakThreshold, progress, {}, nullptr);
}

FileMeasurement measureFileWithOptions (const juce::String& path,
                                        juce::AudioFormatManager& formatManager,
                                        double truePeakThreshold,
                                        const std::function<bool (double)>& progress,
                                        const MeasureFileOptions& options,
                                        ChannelFigures* figures)
{
    try
    {
        return measure (path, formatManager, truePeakThreshold, progress, options, figures);
    }
    catch (const std::exception&)
    {
        // Only a failed allocation for a damaged header gets here; the file is reported, not measured.
        auto record = recordFor (path);
        record.errorText = couldNotRead;
        return record;
    }
}
