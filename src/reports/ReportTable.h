#pragma once

#include "reports/ReportKinds.h"
#include "reports/ReportRow.h"

#include <vector>

// The report table, shared by the sheet and the text report: which columns each kind has, what
// each cell says and when it is red.
namespace reporttable
{
    enum class ColumnKind
    {
        file, length, integrated, range, truePeak, maxPeak, overs, peakLeft, peakRight,
        truePeakLeft, truePeakRight, lowest, width, cancelling, verdict, inMono
    };

    struct ReportColumn
    {
        ColumnKind kind;
        juce::String heading;
        float width;            // sheet units
        bool rightAligned;
    };

    // "File", "Length", ... "In mono".
    juce::String heading (ColumnKind);

    // The columns of `page`'s `kind` (clamped to the page's list), left to right.
    std::vector<ReportColumn> reportColumns (PageId, int kind);

    // What the cell of `row` in a column of `kind` says. Missing levels read "--" followed by
    // their unit.
    juce::String cellText (const ReportRow&, ColumnKind);

    // Whether that cell breaks a rule and is drawn red.
    bool isCellRed (const ReportRow&, ColumnKind);

    // "Red means ..." for the columns present; empty when none of them can turn red.
    juce::String redMeansLine (const std::vector<ReportColumn>&);
}
