/*
 * Implements the shared measurement rules as free functions over plain levels and FileMeasurement
 * records. The level tests compare against the namespace's constants. The text helpers build their
 * strings on oneDecimal, so every figure reads with one decimal. The true-peak helpers take
 * channels 0 and 1 from the record's left and right fields and any further channel from
 * channelFigures, and truePeak, loudestChannel and passesDelivery are built on channelTruePeak.
 * Block counts come from blockLength, and wholeBlocks also caps them at the momentary history's
 * size.
 */
#include "engine/MeterRules.h"

#include <algorithm>
#include <cmath>

namespace meterrules
{
    bool isMissing (double level) noexcept
    {
        // The comparison is inclusive, so a level exactly at missingBelow counts as missing too.
        return level <= FileMeasurement::missingBelow;
    }

    double clampThreshold (double dbtp) noexcept
    {
        // Non-finite input goes to the default instead of being clamped, because std::clamp would
        // pass a NaN straight through. A finite value is clamped, so -9 becomes -6 and 0.5 becomes
        // 0.
        return std::isfinite (dbtp) ? std::clamp (dbtp, thresholdMin, thresholdMax) : defaultThreshold;
    }

    bool oversAreRed (int overs) noexcept
    {
        return overs > 0;
    }

    juce::String oversText (int overs, double countedAbove)
    {
        // Only a count of exactly one is singular, so zero reads "0 true peak overs above -0.3
        // dBTP".
        return juce::String (overs) + " true peak over" + (overs == 1 ? "" : "s") + " above "
             + oneDecimal (countedAbove) + " dBTP";
    }

    double oversThreshold (const FileMeasurement& record, double fallback) noexcept
    {
        // A record whose stored threshold is missing, at or below the missing limit, gets the
        // caller's fallback instead.
        return isMissing (record.oversThresholdDbtp) ? fallback : record.oversThresholdDbtp;
    }

    bool sameThreshold (double a, double b)
    {
        // The printed forms are compared, so -0.26 and -0.34 both read "-0.3" and count as the
        // same threshold.
        return oneDecimal (a) == oneDecimal (b);
    }

    juce::int64 blockLength (double sampleRate) noexcept
    {
        // Worked examples: 48000 Hz gives 4800 samples and 44100 Hz gives 4410. The max stops a
        // rate below 5 Hz, or a zero rate, from giving a length of 0 that would then divide by
        // zero in wholeBlocks.
        return std::max ((juce::int64) 1, (juce::int64) std::llround (sampleRate * 0.1));
    }

    juce::int64 wholeBlocks (juce::int64 lengthInSamples, double sampleRate) noexcept
    {
        // A non-positive rate or length returns 0 before any division. Example: 100000 samples at
        // 48000 Hz make 20 whole blocks of 4800, and the 4000 samples left over form no block.
        return sampleRate > 0.0 && lengthInSamples > 0 ? lengthInSamples / blockLength (sampleRate) : 0;
    }

    int wholeBlocks (const FileMeasurement& record) noexcept
    {
        // The result is capped at the momentary history's entry count, so it never exceeds the
        // entries the record actually holds.
        return (int) std::min<juce::int64> (wholeBlocks (record.lengthInSamples, record.sampleRate),
                                            record.momentaryHistory.size());
    }

    bool isOffTarget (double integratedLufs, double target) noexcept
    {
        return ! isMissing (integratedLufs) && std::abs (integratedLufs - target) > targetTolerance;
    }

    bool isOverThreshold (double truePeakDbtp, double threshold) noexcept
    {
        return truePeakDbtp > threshold;
    }

    bool isFullScale (double samplePeakDbfs) noexcept
    {
        return samplePeakDbfs >= 0.0;
    }

    double truePeak (const FileMeasurement& record) noexcept
    {
        auto highest = std::max (record.truePeakLeftDbtp, record.truePeakRightDbtp);
        // The loop folds in channelTruePeak for channels 2 upward only, so a mono or stereo record
        // is judged on its left and right fields alone.
        for (int c = 2; c < (int) record.channelFigures.channels.size(); ++c)
            highest = std::max (highest, channelTruePeak (record, c));
        return highest;
    }

    double channelTruePeak (const FileMeasurement& record, int channel) noexcept
    {
        // Channels 0 and 1 always come from the record's own left and right fields, even when
        // channelFigures lists them as well.
        if (channel == 0)
            return record.truePeakLeftDbtp;
        if (channel == 1)
            return record.truePeakRightDbtp;
        const auto& channels = record.channelFigures.channels;
        // A negative or out-of-range channel gives the missing level instead of being indexed.
        if (channel < 0 || channel >= (int) channels.size())
            return FileMeasurement::missingLevel;
        const auto& c = channels[(size_t) channel];
        // preciseInRecord chooses the precise true peak over the plain one, but only for channels
        // 2 and up.
        return record.options.preciseInRecord ? c.preciseTruePeakDbtp : c.truePeakDbtp;
    }

    juce::String channelName (const FileMeasurement& record, int channel)
    {
        const auto& channels = record.channelFigures.channels;
        if (channel >= 0 && channel < (int) channels.size())
            return channels[(size_t) channel].name;
        // When channelFigures has no entry, the fallback is M for mono, else L and R, then "Ch"
        // plus channel + 1, so channel 4 reads Ch5.
        if (record.isMono)
            return "M";
        return channel == 0 ? "L" : channel == 1 ? juce::String ("R") : "Ch" + juce::String (channel + 1);
    }

    int loudestChannel (const FileMeasurement& record) noexcept
    {
        // This counts at least one channel for mono and two otherwise, even when channelFigures is
        // empty.
        const auto count = std::max (record.isMono ? 1 : 2, (int) record.channelFigures.channels.size());
        int loudest = 0;
        for (int c = 1; c < count; ++c)
            if (channelTruePeak (record, c) > channelTruePeak (record, loudest))
                loudest = c;
        return loudest;
    }

    namespace
    {
        bool isWide (const FileMeasurement& record)
        {
            // This tests the file's own channel count, not how many channels were measured.
            return record.channelFigures.fileChannels > 2;
        }
    }

    juce::String wideLayoutName (const FileMeasurement& record)
    {
        return isWide (record) ? record.channelFigures.layoutName : juce::String();
    }

    juce::String channelsText (const FileMeasurement& record)
    {
        if (record.isMono)
            return "Mono";
        return isWide (record) ? record.channelFigures.layoutName : juce::String ("St");
    }

    juce::String measuredAsText (const FileMeasurement& record)
    {
        juce::StringArray parts;
        if (isWide (record))
            parts.add (record.channelFigures.layoutName
                       + (record.measuresAllChannels() ? ", all channels, ITU-R BS.1770-5 weights" : ", first two channels only"));
        if (record.isMono && record.options.dualMono)
            parts.add ("as dual mono");
        if (record.options.preciseInRecord)
            parts.add ("precise true peak");
        return parts.joinIntoString ("; ");
    }

    double largestLevel (const juce::Array<float>& history, int count) noexcept
    {
        // A negative count, or one past the end, falls back to the whole history.
        if (count < 0 || count > history.size())
            count = history.size();

        // In single precision, which the compiler can vectorise: the largest float is the same either way.
        auto largest = (float) FileMeasurement::missingLevel;
        const auto* entries = history.begin();
        for (int i = 0; i < count; ++i)
            largest = entries[i] > largest ? entries[i] : largest;
        return largest;
    }

    bool passesDelivery (double integratedLufs, double truePeakDbtp, double target, double threshold) noexcept
    {
        return ! isOffTarget (integratedLufs, target) && ! isOverThreshold (truePeakDbtp, threshold);
    }

    bool passesDelivery (const FileMeasurement& record, double target, double threshold) noexcept
    {
        // This uses the largest peak over all measured channels, not just left and right.
        return passesDelivery (record.integratedLufs, truePeak (record), target, threshold);
    }

    const char* deliveryWord (bool passes) noexcept
    {
        return passes ? "PASS" : "CHECK";
    }

    MonoVerdict monoVerdict (double monoLossLu) noexcept
    {
        // Both thresholds are exclusive: a loss of exactly 3.0 LU thins out, and exactly 1.5 LU
        // holds up.
        if (monoLossLu > monoCollapsesAbove)
            return MonoVerdict::collapses;
        if (monoLossLu > monoThinsOutAbove)
            return MonoVerdict::thinsOut;
        return MonoVerdict::holdsUp;
    }

    const char* monoWord (MonoVerdict verdict) noexcept
    {
        switch (verdict)
        {
            case MonoVerdict::collapses: return "COLLAPSES";
            case MonoVerdict::thinsOut:  return "THINS OUT";
            // holdsUp breaks out to the return after the switch, which also catches any value
            // outside the three.
            case MonoVerdict::holdsUp:   break;
        }
        return "HOLDS UP";
    }

    juce::String oneDecimal (double value)
    {
        // Adding 0.0 turns -0.0 into 0.0; the rounding itself is the framework's fixed notation.
        return juce::String (value + 0.0, 1);
    }

    juce::String levelText (double level, const juce::String& dash, const juce::String& unit)
    {
        return isMissing (level) ? dash : oneDecimal (level) + unit;
    }

    juce::String minutesSeconds (double seconds)
    {
        // Example: 187.9 s truncates to 187 and gives 3:07, and 3600 s gives 60:00.
        const auto whole = (juce::int64) seconds; // truncates toward zero
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }
}
