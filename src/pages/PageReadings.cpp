#include "pages/PageReadings.h"

#include "engine/MeterRules.h"
#include "pages/TimeAxis.h"

#include <cmath>

namespace pagereadings
{
    namespace
    {
        const juce::String emDash = juce::String::charToString ((juce::juce_wchar) 0x2014);

        bool isShown (const FileMeasurement* record) { return record != nullptr && record->measured; }
    }

    double gatedLoudnessUpTo (const juce::Array<float>& momentary, int n)
    {
        return GatedLoudness (momentary, momentary.size()).upTo (n);
    }

    double peakUpTo (const juce::Array<float>& history, int n)
    {
        return meterrules::largestLevel (history, n);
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

    Loudness loudnessAt (const FileMeasurement* record, const GatedLoudness& gate, bool markerActive, double playheadSeconds)
    {
        Loudness r;
        if (! isShown (record))
            return r;

        const auto n = record->shortTermHistory.size();
        const auto count = timeaxis::entriesUpToMarker (n, markerActive, playheadSeconds);
        const auto current = timeaxis::currentEntry (count, n);

        r.integrated = gate.upTo (count);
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
