/*
 * Builds a ReportRow by copying the figures of one measurement. It also judges them against the
 * target and threshold passed in, so the row no longer depends on the record or on later settings.
 */
#include "reports/ReportRow.h"

#include "engine/MeterRules.h"

namespace
{
    // The minimum is found by a plain scan starting from the first entry. An empty history returns
    // whenEmpty instead, which for correlation is noCorrelation (9.0), so the cell reads "--".
    double smallest (const juce::Array<float>& history, double whenEmpty)
    {
        if (history.isEmpty())
            return whenEmpty;
        auto result = (double) history.getFirst();
        for (auto v : history)
            result = juce::jmin (result, (double) v);
        return result;
    }
}

ReportRow ReportRow::fromRecord (const FileMeasurement& r, double target, double threshold)
{
    ReportRow row;
    row.name = r.fileName;
    row.integrated = r.integratedLufs;
    row.range = r.loudnessRangeLu;
    row.truePeak = meterrules::truePeak (r);
    row.maxPeak = r.samplePeakMaxDbfs;
    // The per-channel peaks are taken from the peak histories, not from a stored per-channel
    // figure.
    row.peakLeft = meterrules::largestLevel (r.samplePeakLeftHistory);
    row.peakRight = meterrules::largestLevel (r.samplePeakRightHistory);
    row.truePeakLeft = r.truePeakLeftDbtp;
    row.truePeakRight = r.truePeakRightDbtp;
    row.lowestCorrelation = smallest (r.correlationHistory, noCorrelation);
    row.width = r.sideToMidRatio;
    row.cancellingSeconds = r.negativeCorrelationSeconds;
    row.lengthSeconds = r.durationSeconds;
    row.monoLoss = r.monoLossLu;
    row.hasRange = r.hasLoudnessRange;
    row.isMono = r.isMono;
    row.layout = meterrules::wideLayoutName (r);
    row.measuredAs = meterrules::measuredAsText (r);
    row.overs = r.truePeakOvers.size();
    row.oversCountedAbove = meterrules::oversThreshold (r, threshold);
    // Both verdicts are judged on the row's own copies. The red cells therefore match exactly the
    // figures the row prints.
    row.offTarget = meterrules::isOffTarget (row.integrated, target);
    row.overThreshold = meterrules::isOverThreshold (row.truePeak, threshold);
    return row;
}
