/*
 * Builds the frozen content of a sheet. forFile handles the one record of the Loudness or Levels
 * page, and forFiles handles the list on the Files page. Both clamp the kind, store the target and
 * threshold they were given, and stamp the header time through dateTextFor.
 */
#include "reports/ReportSnapshot.h"

juce::String ReportSnapshot::dateTextFor (juce::Time time)
{
    return time.formatted ("%Y-%m-%d %H:%M");
}

juce::StringArray ReportSnapshot::measuredAs() const
{
    juce::StringArray texts;
    // addIfNotAlreadyThere keeps the first occurrence, so the texts follow the order of the first
    // row that uses each one.
    for (auto& row : rows)
        if (row.measuredAs.isNotEmpty())
            texts.addIfNotAlreadyThere (row.measuredAs);
    return texts;
}

std::optional<ReportSnapshot> ReportSnapshot::forFile (PageId page, int kind, const SharedMeasurement& record,
                                                       double target, double threshold, juce::Time now)
{
    if (record == nullptr || ! record->measured)
        return std::nullopt;

    ReportSnapshot s;
    s.page = page;
    s.kind = reportkinds::clampKind (page, kind);
    s.target = target;
    s.threshold = threshold;
    s.rows.add (ReportRow::fromRecord (*record, target, threshold));
    // Holding the shared record keeps the chart's data alive after the caller lets go of it.
    s.chartRecord = record;
    s.subjectText = record->fileName;
    s.dateText = dateTextFor (now);
    return s;
}

std::optional<ReportSnapshot> ReportSnapshot::forFiles (const std::vector<SharedMeasurement>& records, int kind,
                                                        double target, double threshold, juce::Time now)
{
    if (records.empty())
        return std::nullopt;

    ReportSnapshot s;
    s.page = PageId::files;
    s.kind = reportkinds::clampKind (PageId::files, kind);
    s.target = target;
    s.threshold = threshold;
    // Null or unmeasured entries are skipped silently. If every entry is skipped, a snapshot with
    // zero rows is still returned, with the subject "0 files".
    for (auto& record : records)
        if (record != nullptr && record->measured)
            s.rows.add (ReportRow::fromRecord (*record, target, threshold));

    // For example, one row gives "1 file" and three rows give "3 files".
    s.subjectText = juce::String (s.rows.size()) + " file" + (s.rows.size() == 1 ? "" : "s");
    s.dateText = dateTextFor (now);
    return s;
}
