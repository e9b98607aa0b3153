#include "engine/MeasureFile.h"

#include "engine/ExtendedMeters.h"
#include "engine/MeterEngine.h"
#include "engine/MeterRules.h"
#include "engine/OpenedAudioFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

    // A record that knows only which file it is: where every outcome starts.
    FileMeasurement recordFor (const juce::String& path)
    {
        FileMeasurement record;
        record.path = path;
        record.fileName = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
        return record;
    }

    // What the engine read at the end of one 100 ms block, added to the record: one entry in each
    // history, and an over when the true peak rose above both the threshold and its highest so far.
    // `otherChannelsPeak`: the highest true peak (dBTP) of every channel, reached in channel
    // `otherChannel`, when they are all measured.
    void addBlock (FileMeasurement& record, const MeterReadings& readings, double blockStart,
                   double truePeakThreshold, double& previousHighest, double otherChannelsPeak, int otherChannel)
    {
        record.momentaryHistory.add (readings.momentaryLufs);
        record.shortTermHistory.add (readings.shortTermLufs);
        record.samplePeakLeftHistory.add (readings.blockPeakLeftDbfs);
        record.samplePeakRightHistory.add (record.isMono ? readings.blockPeakLeftDbfs : readings.blockPeakRightDbfs);
        record.truePeakLeftHistory.add (readings.truePeakLeftDbtp);
        record.truePeakRightHistory.add (record.isMono ? readings.truePeakLeftDbtp : readings.truePeakRightDbtp);
        record.correlationHistory.add (record.isMono || ! readings.correlationIsValid ? 1.0f : readings.correlation);

        const auto right = record.isMono ? MeterReadings::missingLevel : readings.truePeakRightDbtp;
        const auto firstTwo = std::max (readings.truePeakLeftDbtp, right);
        const auto highest = std::max ((double) firstTwo, otherChannelsPeak);
        if (highest > previousHighest + 1e-6 && highest > truePeakThreshold)
        {
            record.truePeakOvers.add ({ blockStart, highest });
            record.truePeakOverChannels.add (otherChannelsPeak > firstTwo ? otherChannel
                                                                          : (right > readings.truePeakLeftDbtp ? 1 : 0));
        }
        previousHighest = std::max (previousHighest, highest);
    }

    // The whole-file figures, once the last block is in (`readings` are the engine's after it).
    // `channels`: how many the engines measured (two for a file measured as dual mono).
    void addFileFigures (FileMeasurement& record, const MeterEngine& engine, const MeterEngine& monoEngine,
                         int channels, ExtendedMeters* extended, ChannelFigures* figures,
                         MeterReadings readings, double midEnergy, double sideEnergy)
    {
        MeterReadings monoReadings;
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

        // Counted in whole blocks and converted once, so 31 blocks read 3.1 s and not a sum of tenths.
        int negativeBlocks = 0;
        for (auto c : record.correlationHistory)
            negativeBlocks += c < 0.0f ? 1 : 0;
        record.negativeCorrelationSeconds = negativeBlocks / 10.0;

        if (extended != nullptr)
        {
            extended->finish (record);
            if (figures != nullptr)
                *figures = record.channelFigures;
        }
    }

    FileMeasurement measure (const juce::String& path, juce::AudioFormatManager& formatManager,
                             double truePeakThreshold, const std::function<bool (double)>& progress,
                             const MeasureFileOptions& options, ChannelFigures* figures)
    {
        auto record = recordFor (path);
        record.options = options;

        // The file is read once, front to back, and measured as it is decoded: no format counts its
        // samples first, so the opening is quick and shows no progress of its own; it still stops
        // when asked to.
        OpenedAudioFile::Observer watchOpening;
        if (progress)
            watchOpening = [&] (double) { return progress (0.0); };

        auto opened = OpenedAudioFile::open (fileForPath (path), formatManager, watchOpening,
                                             OpenedAudioFile::Reading::frontToBack);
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

        // The length from the header, or the container's estimate until the decoding finds the end.
        const auto sampleRate = reader->sampleRate;
        const auto statedLength = reader->lengthInSamples;
        const auto lengthIsExact = opened.isLengthExact();
        const auto setLength = [&] (juce::int64 length)
        {
            record.sampleRate = sampleRate;
            record.lengthInSamples = length;
            record.durationSeconds = sampleRate > 0.0 ? (double) length / sampleRate : 0.0;
        };
        setLength (statedLength);

        if (reader->numChannels < 1 || ! (sampleRate > 0.0) || (lengthIsExact && statedLength < 1))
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

        const auto blockLength = meterrules::blockLength (sampleRate);
        const auto expectedBlocks = std::min (record.durationSeconds * 10.0, (double) (1 << 20));
        const auto reserve = (int) expectedBlocks + 16;
        for (auto* history : { &record.momentaryHistory, &record.shortTermHistory, &record.correlationHistory,
                               &record.samplePeakLeftHistory, &record.samplePeakRightHistory,
                               &record.truePeakLeftHistory, &record.truePeakRightHistory })
            history->ensureStorageAllocated (reserve);
        if (extended != nullptr)
            extended->reserve (record, reserve);

        // Progress follows the samples measured; against an estimate it stays below 1 until the end.
        const auto fractionAt = [&] (juce::int64 position)
        {
            if (statedLength <= 0)
                return 0.0;
            const auto fraction = (double) position / (double) statedLength;
            return lengthIsExact ? fraction : std::min (fraction, 0.999);
        };

        MeterReadings readings;
        double previousHighest = FileMeasurement::missingLevel;
        record.oversThresholdDbtp = truePeakThreshold;
        double midEnergy = 0.0, sideEnergy = 0.0;

        // Each block is measured in pieces of at most readChunk samples from its start, however the
        // reader hands the samples out (a decoder gives them frame by frame): the sums come out the
        // same to the last bit for every reader, and a lossless file measures exactly as its source.
        // A piece that comes whole is measured where it lies; smaller ones are gathered first.
        // The engines take the first two channels (a one-channel file's channel twice); every channel
        // is taken in the same pass when they are all measured.
        const auto pieceCapacity = (int) std::min<juce::int64> (blockLength, readChunk);
        const auto readChannels = std::max (2, extended != nullptr ? extended->channelsToRead() : 2);
        std::vector<std::vector<float>> gatheredChannels ((size_t) readChannels, std::vector<float> ((size_t) pieceCapacity));
        std::vector<const float*> data ((size_t) readChannels), gatheredPiece;
        for (auto& g : gatheredChannels)
            gatheredPiece.push_back (g.data());
        const auto measurePiece = [&] (const float* const* piece, int n)
        {
            // Two channels: the mono sum (left + right) * 0.5 is formed and measured alongside.
            if (channels == 2)
                MeterEngine::processWithMonoSum (engine, monoEngine, piece, n);
            else
                engine.process (piece, n);
            if (extended != nullptr)
                extended->process (piece, n, engine);
            record.accumulateImage (piece, n, channels, midEnergy, sideEnergy);
        };

        juce::int64 position = 0;   // samples read and measured
        juce::int64 inBlock = 0;    // of them, in the block being filled
        int gathered = 0;           // of those, waiting to be measured as one piece

        // A full block is finished once the next read shows whether it was the last one, so that the
        // last block always reports exactly 1, whether or not the length was known beforehand.
        constexpr auto nothingMore = -std::numeric_limits<double>::infinity();
        const auto beginBlock = [&]
        {
            engine.beginBlock();
            if (extended != nullptr)
                extended->beginBlock();
        };
        const auto finishBlock = [&]
        {
            engine.endBlock (readings);
            if (extended != nullptr)
                extended->endBlock (readings, record);   // all channels' loudness, where they are all measured
            addBlock (record, readings, (double) (position - inBlock) / sampleRate, truePeakThreshold, previousHighest,
                      extended != nullptr ? (double) extended->truePeakDbtp() : nothingMore,
                      extended != nullptr ? extended->truePeakChannel() : 0);
            inBlock = 0;
            beginBlock();
        };

        beginBlock();
        for (;;)
        {
            const auto blockLeft = inBlock == blockLength ? blockLength : blockLength - (inBlock - gathered);
            const auto pieceLength = (int) std::min<juce::int64> (blockLeft, readChunk);
            int n = 0;
            const auto next = opened.readNext (pieceLength - gathered, data.data(), readChannels, n);

            if (next == OpenedAudioFile::Next::failed)
            {
                if (inBlock == blockLength)
                    finishBlock();
                record.errorText = stoppedPartWay;
                return record;
            }
            if (next == OpenedAudioFile::Next::end)
                break;

            if (inBlock == blockLength)
            {
                finishBlock();
                if (progress && ! progress (fractionAt (position)))
                {
                    record.errorText = cancelled;
                    return record;
                }
            }

            if (gathered == 0 && n == pieceLength)
            {
                measurePiece (data.data(), n);
            }
            else
            {
                for (size_t c = 0; c < data.size(); ++c)
                    std::copy_n (data[c], n, gatheredChannels[c].begin() + gathered);
                gathered += n;
                if (gathered == pieceLength)
                {
                    measurePiece (gatheredPiece.data(), gathered);
                    gathered = 0;
                }
            }
            inBlock += n;
            position += n;
        }

        if (gathered > 0)
            measurePiece (gatheredPiece.data(), gathered);

        if (position == 0)   // the decoding found no audio at all
        {
            auto empty = recordFor (path);
            empty.sampleRate = sampleRate;
            empty.errorText = noAudio;
            return empty;
        }

        setLength (position);
        if (extended != nullptr)
            extended->endOfInput();
        finishBlock();
        if (progress && ! progress (1.0))
        {
            record.errorText = cancelled;
            return record;
        }

        addFileFigures (record, engine, monoEngine, channels, extended.get(), figures, readings, midEnergy, sideEnergy);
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
