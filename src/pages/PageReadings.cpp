#include "pages/PageReadings.h"

#include "engine/MeterRules.h"
#include "pages/TimeAxis.h"

#include <cmath>

namespace pagereadings
{
    namespace
    {
        constexpr double absoluteGate = -70.0;
        const juce::String emDash = juce::String::charToString ((juce::juce_wchar) 0x2014);

        bool isShown (const FileMeasurement* record) { return record != nullptr && record->measured; }
    }

    double gatedLoudnessUpTo (const juce::Array<float>& momentary, int n)
    {
        if (n <= 0)
            return FileMeasurement::missingLevel;

        const auto count = juce::jmin (n, momentary.size());
        const auto* entries = momentary.begin();

        double sum = 0.0;
        int counted = 0;
        for (int i = 0; i < count; ++i)
            if (entries[i] > absoluteGate)
            {
                sum += std::pow (10.0, entries[i] / 10.0);
                ++counted;
            }
        if (counted == 0)
            return FileMeasurement::missingLevel;

        const auto relativeGate = 10.0 * std::log10 (sum / counted) - 10.0;

        double gatedSum = 0.0;
        int passed = 0;
        for (int i = 0; i < count; ++i)
            if (entries[i] > absoluteGate && entries[i] > relativeGate)
            {
                gatedSum += std::pow (10.0, entries[i] / 10.0);
                ++passed;
            }
        if (passed == 0)
            return FileMeasurement::missingLevel;

        return 10.0 * std::log10 (gatedSum / passed);
    }

    double peakUpTo (const juce::Array<float>& history, int n)
    {
        if (n < 0 || n > history.size())
            n = history.size();

        double peak = FileMeasurement::missingLevel;
        for (int i = 0; i < n; ++i)
            peak = juce::jmax (peak, (double) history.getUnchecked (i));
        return peak;
    }

    double highestOverUpTo (const juce::Array<std::pair<double, double>>& overs, double seconds)
    {
        double highest = FileMeasurement::missingLevel;
        for (auto& [when, level] : overs)
            if (when <= seconds)
                highest = juce::jmax (highest, level);
        return highest;
    }

    juce::String formatReading (double level)
    {
        return meterrules::levelText (level, emDash);
    }

    Loudness loudnessAt (const FileMeasurement* record, bool markerActive, double playheadSeconds)
    {
        Loudness r;
        if (! isShown (record))
            return r;

        const auto n = record->shortTermHistory.size();
        const auto count = timeaxis::entriesUpToMarker (n, markerActive, playheadSeconds);
        const auto current = timeaxis::currentEntry (count, n);

        r.integrated = gatedLoudnessUpTo (record->momentaryHistory, count);
        if (n > 0)
        {
            r.momentary = record->momentaryHistory[current];
            r.shortTerm = record->shortTermHistory[current];
        }
        r.hasRange = record->hasLoudnessRange;
        r.range = record->loudnessRangeLu;
        r.truePeak = markerActive ? highestOverUpTo (record->truePeakOvers, playheadSeconds)
                                  : meterrules::truePeak (*record);
        return r;
    }

    Levels levelsAt (const FileMeasurement* record, bool markerActive, double playheadSeconds, double threshold)
    {
        Levels r;
        if (! isShown (record))
            return r;

        const auto n = record->samplePeakLeftHistory.size();
        const auto count = timeaxis::entriesUpToMarker (n, markerActive, playheadSeconds);

        r.peakLeft = peakUpTo (record->samplePeakLeftHistory, count);
        r.peakRight = peakUpTo (record->samplePeakRightHistory, count);

        r.truePeakLeft = record->truePeakLeftDbtp;
        r.truePeakRight = record->truePeakRightDbtp;
        if (markerActive)
        {
            const auto highest = highestOverUpTo (record->truePeakOvers, playheadSeconds);
            if (! meterrules::isMissing (highest))
            {
                r.truePeakLeft = r.truePeakRight = highest;
            }
            else
            {
                r.truePeakLeft = juce::jmin (threshold, r.truePeakLeft);
                r.truePeakRight = juce::jmin (threshold, r.truePeakRight);
            }
        }

        r.hasMono = true;
        r.monoLossLu = record->monoLossLu;
        return r;
    }
}
