/*
 * Checks the report table. It covers the columns each page and kind prints, with their widths and
 * alignment, how cellText formats a ReportRow's figures, when isCellRed marks a cell, and the
 * legend that redMeansLine builds from a column list. ReportRow::fromRecord copies a measurement's
 * figures and fixes the off-target and over-threshold judgement at the target and threshold it is
 * given. After that, cellText and isCellRed read only the row. Most cases start from plainRow and
 * change one field of it.
 */
#include "ReportTestSupport.h"

#include "reports/ReportTable.h"

using namespace reporttable;
using K = ColumnKind;

namespace
{
    // Renders each column as its heading and its width with no decimals, adding " left" when it is
    // not right-aligned, so one string compares a whole layout.
    juce::String describe (const std::vector<ReportColumn>& columns)
    {
        juce::StringArray parts;
        for (auto& c : columns)
            parts.add (c.heading + " " + juce::String (c.width, 0) + (c.rightAligned ? "" : " left"));
        return parts.joinIntoString (", ");
    }

    ReportRow plainRow()
    {
        // The standard test record judged at -14 LUFS and -0.3 dBTP, so it passes everything until
        // a case changes a field.
        return ReportRow::fromRecord (*reporttest::record(), -14.0, -0.3);
    }
}

TEST (ReportTable, EveryKindHasItsColumns)
{
    struct Case { PageId page; int kind; const char* columns; };
    // Each page's kinds in order with their expected layout. The same heading can take a different
    // width from one kind to the next, so each layout string is compared whole.
    const Case cases[] {
        { PageId::loudness, 0, "File 210 left, Length 66, Integrated 96, Range 70, True peak 86, Overs 54" },
        { PageId::loudness, 1, "File 210 left, Length 70, Integrated 100, Range 80" },
        { PageId::loudness, 2, "File 210 left, Integrated 100, Range 80, Max peak 90" },
        { PageId::loudness, 3, "File 210 left, True peak 90, TP L 80, TP R 80, Overs 60" },
        { PageId::levels, 0, "File 198 left, Peak L 80, Peak R 80, TP L 80, TP R 80, Overs 60, In mono 90" },
        { PageId::levels, 1, "File 210 left, Peak L 80, Peak R 80, TP L 80, TP R 80, Overs 60" },
        { PageId::levels, 2, "File 170 left, In mono 96, Length 64, Lowest 70, Width 66, Cancelling 84" },
        { PageId::files, 0, "File 210 left, Length 66, Integrated 96, Range 70, True peak 86, Overs 54, Verdict 74" },
        { PageId::files, 1, "File 210 left, Length 70, Integrated 100, Range 80" },
        { PageId::files, 2, "File 210 left, True peak 90, TP L 80, TP R 80, Overs 60" },
    };
    for (auto& c : cases)
    {
        // Streaming the page and kind into the failure message names the case that broke.
        EXPECT_EQ (describe (reportColumns (c.page, c.kind)), c.columns) << (int) c.page << " kind " << c.kind;

        // Every kind's table fits the sheet's inner width (720 less two margins of 26).
        float width = 0.0f;
        // The widest layout here is levels kind 0: 198 + 4 × 80 + 60 + 90 = 668, which fills the
        // width exactly.
        for (auto& column : reportColumns (c.page, c.kind))
            width += column.width;
        EXPECT_LE (width, 668.0f) << (int) c.page << " kind " << c.kind;
    }

    // An index left over from another page's longer list is the last kind; a negative one the first.
    EXPECT_EQ (describe (reportColumns (PageId::levels, 3)), describe (reportColumns (PageId::levels, 2)));
    EXPECT_EQ (describe (reportColumns (PageId::files, -1)), describe (reportColumns (PageId::files, 0)));
    // kindName clamps the same way: 7 on the levels page gives its last kind, and -2 on the
    // loudness page gives its first.
    EXPECT_EQ (reportkinds::kindName (PageId::levels, 7), "Phase report");
    EXPECT_EQ (reportkinds::kindName (PageId::loudness, -2), "Full report");
}

TEST (ReportTable, CellTextsAtTheirBoundaries)
{
    // Each case edits one field of a fresh plain row and names the column whose text it checks.
    struct Case { const char* what; std::function<void (ReportRow&)> set; K column; const char* text; };
    // The boundaries traced here: -190 reads as "--" while -189.9 prints. Lengths drop the
    // fraction of a second, so 59.9 s is 0:59 and 125.9 s is 2:05. Cancelling time under a minute
    // prints tenths, so 59.96 rounds to "60.0 s", while exactly 60 switches to minutes. A mono
    // loss of 0.4 or 1.5 holds up, 3.0 thins out and 3.1 collapses.
    const Case cases[] {
        { "level one decimal", [] (ReportRow& r) { r.integrated = -14.0; }, K::integrated, "-14.0 LUFS" },
        { "-190 is missing", [] (ReportRow& r) { r.integrated = -190.0; }, K::integrated, "-- LUFS" },
        { "just above -190", [] (ReportRow& r) { r.integrated = -189.9; }, K::integrated, "-189.9 LUFS" },
        { "missing true peak", [] (ReportRow& r) { r.truePeak = -200.0; }, K::truePeak, "-- dBTP" },
        { "missing max peak", [] (ReportRow& r) { r.maxPeak = -200.0; }, K::maxPeak, "-- dBFS" },
        { "peak L", [] (ReportRow& r) { r.peakLeft = 0.0; }, K::peakLeft, "0.0 dBFS" },
        { "peak R missing", [] (ReportRow& r) { r.peakRight = -200.0; }, K::peakRight, "-- dBFS" },
        { "TP L", [] (ReportRow& r) { r.truePeakLeft = -0.26; }, K::truePeakLeft, "-0.3 dBTP" },
        { "TP R", [] (ReportRow& r) { r.truePeakRight = 1.04; }, K::truePeakRight, "1.0 dBTP" },
        { "range", [] (ReportRow& r) { r.range = 7.0; }, K::range, "7.0 LU" },
        { "no range", [] (ReportRow& r) { r.hasRange = false; }, K::range, "--" },
        { "59.9 s", [] (ReportRow& r) { r.lengthSeconds = 59.9; }, K::length, "0:59" },
        { "3:07", [] (ReportRow& r) { r.lengthSeconds = 187.9; }, K::length, "3:07" },
        { "125.9 s", [] (ReportRow& r) { r.lengthSeconds = 125.9; }, K::length, "2:05" },
        { "12:00", [] (ReportRow& r) { r.lengthSeconds = 720.0; }, K::length, "12:00" },
        { "cancelling 0", [] (ReportRow& r) { r.cancellingSeconds = 0.0; }, K::cancelling, "none" },
        { "cancelling 45.3", [] (ReportRow& r) { r.cancellingSeconds = 45.3; }, K::cancelling, "45.3 s" },
        { "cancelling 59.96", [] (ReportRow& r) { r.cancellingSeconds = 59.96; }, K::cancelling, "60.0 s" },
        { "cancelling 60", [] (ReportRow& r) { r.cancellingSeconds = 60.0; }, K::cancelling, "1:00" },
        { "cancelling 75", [] (ReportRow& r) { r.cancellingSeconds = 75.0; }, K::cancelling, "1:15" },
        { "lowest", [] (ReportRow& r) { r.lowestCorrelation = -0.426; }, K::lowest, "-0.43" },
        { "lowest exactly 8", [] (ReportRow& r) { r.lowestCorrelation = 8.0; }, K::lowest, "8.00" },
        { "no correlation", [] (ReportRow& r) { r.lowestCorrelation = ReportRow::noCorrelation; }, K::lowest, "--" },
        { "width", [] (ReportRow& r) { r.width = 1.0; }, K::width, "1.00" },
        { "overs", [] (ReportRow& r) { r.overs = 3; }, K::overs, "3" },
        { "stereo name", [] (ReportRow& r) { r.name = "a.wav"; }, K::file, "a.wav" },
        { "mono suffix", [] (ReportRow& r) { r.name = "a.wav"; r.isMono = true; }, K::file, "a.wav  (mono)" },
        { "in mono holds", [] (ReportRow& r) { r.monoLoss = 0.4; }, K::inMono, "HOLDS UP  -0.4" },
        { "in mono 1.5 holds", [] (ReportRow& r) { r.monoLoss = 1.5; }, K::inMono, "HOLDS UP  -1.5" },
        { "in mono thins", [] (ReportRow& r) { r.monoLoss = 3.0; }, K::inMono, "THINS OUT  -3.0" },
        { "in mono collapses", [] (ReportRow& r) { r.monoLoss = 3.1; }, K::inMono, "COLLAPSES  -3.1" },
        { "pass", [] (ReportRow&) {}, K::verdict, "PASS" },
        { "check off target", [] (ReportRow& r) { r.offTarget = true; }, K::verdict, "CHECK" },
        { "check over", [] (ReportRow& r) { r.overThreshold = true; }, K::verdict, "CHECK" },
    };
    for (auto& c : cases)
    {
        // A fresh row for each case, so no edit leaks into the next one.
        auto row = plainRow();
        c.set (row);
        EXPECT_EQ (cellText (row, c.column), c.text) << c.what;
    }
}

TEST (ReportTable, RowsFreezeTheFiguresAndTheirJudgement)
{
    auto r = reporttest::record();
    // A mono file with an empty correlation history and an empty left sample-peak history shows
    // how fromRecord fills figures that have no data.
    r->isMono = true;
    r->correlationHistory.clearQuick();
    r->samplePeakLeftHistory.clearQuick();
    const auto row = ReportRow::fromRecord (*r, -14.0, -0.3);
    EXPECT_EQ (row.truePeak, -1.1);                 // the larger channel
    EXPECT_EQ (row.peakLeft, -200.0);               // empty history
    // The right history's largest entry is -21 + 18 = -3, stored as float, so it is compared as a
    // float.
    EXPECT_FLOAT_EQ ((float) row.peakRight, -3.0f); // the largest entry
    EXPECT_EQ (row.lowestCorrelation, ReportRow::noCorrelation);
    EXPECT_EQ (cellText (row, K::file), "Closing Credits.wav  (mono)");

    // Exactly 1.0 LU from the target passes, 1.05 does not; the threshold itself passes, 0.01 above does not.
    struct Case { double integrated, truePeak; bool offTarget, over; const char* verdict; };
    const Case cases[] {
        { -15.0, -0.3, false, false, "PASS" },
        { -13.0, -0.3, false, false, "PASS" },
        { -15.05, -0.3, true, false, "CHECK" },
        { -12.95, -1.0, true, false, "CHECK" },
        { -14.0, -0.29, false, true, "CHECK" },
        { -200.0, -200.0, false, false, "PASS" },     // digital silence passes a delivery check
    };
    for (auto& c : cases)
    {
        // One record is reused. Each case overwrites the integrated loudness and both true peaks,
        // and fromRecord judges it again against -14 and -0.3.
        r->integratedLufs = c.integrated;
        // Both channels are set equal, so the file's true peak is exactly c.truePeak.
        r->truePeakLeftDbtp = r->truePeakRightDbtp = c.truePeak;
        const auto judged = ReportRow::fromRecord (*r, -14.0, -0.3);
        EXPECT_EQ (judged.offTarget, c.offTarget) << c.integrated;
        EXPECT_EQ (judged.overThreshold, c.over) << c.truePeak;
        EXPECT_EQ (cellText (judged, K::verdict), c.verdict) << c.integrated << " " << c.truePeak;
        // The verdict cell is red exactly when it reads CHECK.
        EXPECT_EQ (isCellRed (judged, K::verdict), juce::String (c.verdict) == "CHECK");
    }
}

TEST (ReportTable, RedRules)
{
    struct Case { const char* what; std::function<void (ReportRow&)> set; K column; bool red; };
    // Integrated and every true-peak column follow the frozen flags, which is why TP L is red at
    // -20 dBTP. Sample peaks are red at 0.0 but not at -0.01 or -0.1. Overs are red from one. Mono
    // loss is red at 3.1 but not at 3.0. File, range, length and cancelling never turn red.
    const Case cases[] {
        { "on target", [] (ReportRow&) {}, K::integrated, false },
        { "off target", [] (ReportRow& r) { r.offTarget = true; }, K::integrated, true },
        { "TP over", [] (ReportRow& r) { r.overThreshold = true; }, K::truePeak, true },
        { "TP L follows the file", [] (ReportRow& r) { r.overThreshold = true; r.truePeakLeft = -20.0; }, K::truePeakLeft, true },
        { "TP R follows the file", [] (ReportRow& r) { r.overThreshold = true; }, K::truePeakRight, true },
        { "TP not over", [] (ReportRow&) {}, K::truePeakRight, false },
        { "max at 0", [] (ReportRow& r) { r.maxPeak = 0.0; }, K::maxPeak, true },
        { "max just under", [] (ReportRow& r) { r.maxPeak = -0.01; }, K::maxPeak, false },
        { "peak L at 0", [] (ReportRow& r) { r.peakLeft = 0.0; }, K::peakLeft, true },
        { "peak R at 0", [] (ReportRow& r) { r.peakRight = 0.0; }, K::peakRight, true },
        { "peak R under", [] (ReportRow& r) { r.peakRight = -0.1; }, K::peakRight, false },
        { "one over", [] (ReportRow& r) { r.overs = 1; }, K::overs, true },
        { "no over", [] (ReportRow& r) { r.overs = 0; }, K::overs, false },
        { "mono 3.0", [] (ReportRow& r) { r.monoLoss = 3.0; }, K::inMono, false },
        { "mono 3.1", [] (ReportRow& r) { r.monoLoss = 3.1; }, K::inMono, true },
        { "never: file", [] (ReportRow& r) { r.offTarget = r.overThreshold = true; }, K::file, false },
        { "never: range", [] (ReportRow& r) { r.offTarget = true; }, K::range, false },
        { "never: length", [] (ReportRow& r) { r.overThreshold = true; }, K::length, false },
        { "never: cancelling", [] (ReportRow& r) { r.cancellingSeconds = 100.0; }, K::cancelling, false },
    };
    for (auto& c : cases)
    {
        auto row = plainRow();
        c.set (row);
        EXPECT_EQ (isCellRed (row, c.column), c.red) << c.what;
    }
}

TEST (ReportTable, RedMeansLine)
{
    // Builds a list of the given kinds with their standard headings, width 80 and right alignment,
    // so only the kinds differ between calls.
    const auto columns = [] (std::initializer_list<K> kinds)
    {
        std::vector<ReportColumn> list;
        for (auto k : kinds)
            list.push_back ({ k, heading (k), 80.0f, true });
        return list;
    };

    // Columns that can never turn red give an empty legend.
    EXPECT_EQ (redMeansLine (columns ({ K::file, K::length, K::range })), "");
    EXPECT_EQ (redMeansLine (columns ({ K::file, K::integrated })), "Red means more than 1 LU from your target.");
    // Verdict alone brings in both the target clause and the threshold clause, since it turns red
    // on either flag.
    EXPECT_EQ (redMeansLine (columns ({ K::verdict })),
               "Red means more than 1 LU from your target, or above your true peak threshold.");
    // The clauses follow a fixed order, not the column order: In mono comes first here but its
    // clause comes last. They are joined by commas, with "or" before the last.
    EXPECT_EQ (redMeansLine (columns ({ K::inMono, K::peakRight, K::overs })),
               "Red means above your true peak threshold, a sample peak at full scale, "
               "or more than 3 LU lost when summed to mono.");
    EXPECT_EQ (redMeansLine (columns ({ K::maxPeak, K::integrated, K::truePeakLeft, K::inMono })),
               "Red means more than 1 LU from your target, above your true peak threshold, "
               "a sample peak at full scale, or more than 3 LU lost when summed to mono.");

    // As the sheets print it.
    EXPECT_EQ (redMeansLine (reportColumns (PageId::loudness, reportkinds::loudnessSummary)),
               "Red means more than 1 LU from your target.");
    // The levels full report has true peak, sample peak and mono columns, but no integrated
    // column, so the target clause is left out.
    EXPECT_EQ (redMeansLine (reportColumns (PageId::levels, reportkinds::levelsFullReport)),
               "Red means above your true peak threshold, a sample peak at full scale, "
               "or more than 3 LU lost when summed to mono.");
    EXPECT_EQ (redMeansLine (reportColumns (PageId::levels, reportkinds::phaseReport)),
               "Red means more than 3 LU lost when summed to mono.");
}
