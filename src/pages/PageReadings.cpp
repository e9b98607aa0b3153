/*
 * Turns a measured record into the figures the pages show, for the whole file or for the blocks up
 * to the playhead marker. Each reading first finds how many history entries lie up to the marker,
 * then takes the largest, the gated value or the current entry over that count; with the marker
 * off, truePeaksAt and truePeakAt use the whole-file values stored on the record.
 */
#include "pages/PageReadings.h"

#include "engine/MeterRules.h"
#include "pages/TimeAxis.h"

#include <cmath>

namespace pagereadings
{
    namespace
    {
        const juce::String emDash = juce::String::charToString ((juce::juce_wchar) 0x2014);

        // A null or unmeasured record yields the default structs, with every level missing.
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

        // From the record's gate, so a paint does not regate the whole history.
        r.integrated = gate.upTo (count);
        // With an empty short-term history there is no current entry; momentary and short-term
        // stay missing.
        if (n > 0)
        {
            r.momentary = record->momentaryHistory[current];
            r.shortTerm = record->shortTermHistory[current];
        }
        r.hasRange = record->hasLoudnessRange;
        r.range = record->loudnessRangeLu;
        r.truePeak = truePeakAt (*record, markerActive, playheadSeconds);
        return r;
    }

    TruePeaks truePeaksAt (const FileMeasurement& record, bool markerActive, double playheadSeconds)
    {
        if (! markerActive)
            return { record.truePeakLeftDbtp, record.truePeakRightDbtp };

        // Each channel's own largest so far, from its own history.
        const auto count = timeaxis::entriesUpToMarker (record.truePeakLeftHistory.size(), true, playheadSeconds);
        return { peakUpTo (record.truePeakLeftHistory, count), peakUpTo (record.truePeakRightHistory, count) };
    }

    double truePeakAt (const FileMeasurement& record, bool markerActive, double playheadSeconds)
    {
        if (! markerActive)
            return meterrules::truePeak (record);

        const auto truePeaks = truePeaksAt (record, true, playheadSeconds);
        const auto& all = record.allChannelsTruePeakHistory;
        const auto count = timeaxis::entriesUpToMarker (all.size(), true, playheadSeconds);
        // The all-channels history adds in channels beyond L and R, so this is the largest over
        // every measured channel up to the marker.
        return juce::jmax (truePeaks.left, truePeaks.right, peakUpTo (all, count));
    }

    Levels levelsAt (const FileMeasurement* record, bool markerActive, double playheadSeconds)
    {
        Levels r;
        if (! isShown (record))
            return r;

        const auto n = record->samplePeakLeftHistory.size();
        const auto count = timeaxis::entriesUpToMarker (n, markerActive, playheadSeconds);

        r.peakLeft = peakUpTo (record->samplePeakLeftHistory, count);
        r.peakRight = peakUpTo (record->samplePeakRightHistory, count);

        const auto truePeaks = truePeaksAt (*record, markerActive, playheadSeconds);
        r.truePeakLeft = truePeaks.left;
        r.truePeakRight = truePeaks.right;

        // Every measured record has a mono verdict.
        r.hasMono = true;
        r.monoLossLu = record->monoLossLu;
        return r;
    }
}
