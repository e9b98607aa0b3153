#pragma once

#include "engine/MeterRules.h"
#include "reports/ReportKinds.h"
#include "reports/ReportRow.h"

#include <optional>

// What a report sheet shows, frozen when it opens: the page and kind, the target and threshold
// of that moment, the subject and time on its header line, one row per file, and (for a report
// about one file) the record its chart is drawn from.
struct ReportSnapshot
{
    PageId page = PageId::loudness;
    int kind = 0;
    double target = meterrules::defaultTarget;
    double threshold = meterrules::defaultThreshold;
    juce::String subjectText;
    juce::String dateText;
    juce::Array<ReportRow> rows;

    // The record the chart is drawn from, kept for as long as the sheet shows it (also when its
    // row is removed meanwhile). None on the Files page.
    SharedMeasurement chartRecord;

    juce::String kindName() const { return reportkinds::kindName (page, kind); }

    // How the files were measured, where not the plain way of a stereo or mono file: each different
    // description once, in row order ("5.1, all channels, ITU-R BS.1770-5 weights").
    juce::StringArray measuredAs() const;

    // The snapshot for the Loudness or Levels page: the one file shown there. None when there
    // is no record or it was not completely measured.
    static std::optional<ReportSnapshot> forFile (PageId, int kind, const SharedMeasurement& record,
                                                  double target, double threshold, juce::Time now);

    // The snapshot for the Files page over `records` (the selected rows, or every row, in list
    // order). Files that failed to measure are left out and not counted. None when there are no
    // records at all.
    static std::optional<ReportSnapshot> forFiles (const std::vector<SharedMeasurement>& records, int kind,
                                                   double target, double threshold, juce::Time now);

    // The header's time: "%Y-%m-%d %H:%M" in local time.
    static juce::String dateTextFor (juce::Time);
};
