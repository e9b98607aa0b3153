/*
 * Checks the rules that turn one FileMeasurement into a table cell's text and red flag, and the
 * column list, widths and row height the table is laid out with. Each case starts from the same
 * fully measured record, changes one field and calls cell with a target of -14 LUFS and a
 * threshold of -1 dBTP, so each expectation tests a single boundary. A second pass runs the shared
 * delivery boundary cases through the same cell calls. A failed record checks that only the name
 * and reason columns carry text.
 */
#include "engine/MeterRules.h"
#include "panel/FileTableCells.h"
#include "support/DeliveryBoundaryCases.h"

#include <gtest/gtest.h>

using namespace filetable;

namespace
{
    // The baseline sits on the edge of both rules. Its integrated -14.0 equals the target and its
    // louder true peak, the left channel at -1.0, equals the threshold, so neither cell is red
    // until a case moves one of them.
    FileMeasurement measuredRecord()
    {
        FileMeasurement r;
        r.path = "/music/a.wav";
        r.fileName = "a.wav";
        r.measured = true;
        r.sampleRate = 44100.0;
        r.durationSeconds = 185.9;
        r.integratedLufs = -14.0;
        r.loudnessRangeLu = 6.26;
        r.hasLoudnessRange = true;
        r.truePeakLeftDbtp = -1.0;
        r.truePeakRightDbtp = -2.0;
        r.samplePeakMaxDbfs = -1.5;
        r.monoLossLu = 0.2;
        return r;
    }

    // One row of the table-driven test: what names the case in failure output, column is the id
    // passed to cell, change edits the baseline record before the call, and text and red are the
    // cell expected back.
    struct CellCase
    {
        const char* what;
        int column;
        std::function<void (FileMeasurement&)> change;
        const char* text;
        bool red;
    };
}

namespace
{
    // The figures a record of `channels` channels carries when they were all measured.
    void wide (FileMeasurement& r, const char* layout, int channels)
    {
        // Fills the per-channel figures, so the channels column shows the layout name and the
        // true-peak column reads from these channels. resize adds default-constructed entries,
        // which the surround cases then override one channel at a time.
        r.channelFigures.fileChannels = channels;
        r.channelFigures.layoutName = layout;
        r.channelFigures.channels.resize ((size_t) channels);
    }
}

TEST (FileTableCells, TextAndRedRuleAtTheBoundaries)
{
    const double target = -14.0, threshold = -1.0;
    // Boundary pairs sit one step apart. Lengths are cut rather than rounded, so 185.9 s gives
    // 3:05 and 59.99 s gives 0:59. -15.0 is exactly 1 LU under -14 and stays black, while -15.1
    // turns red. Mono loss of 1.5 holds up, 1.6 to 3.0 thins out, and only 3.1 collapses in red. A
    // missing integrated reading (-200 or -190) shows a red dash, while a missing true or sample
    // peak shows an unmarked dash.
    const std::vector<CellCase> cases {
        { "file name", fileColumn, [] (auto&) {}, "a.wav", false },
        { "3:05.9", lengthColumn, [] (auto&) {}, "3:05", false },
        { "59.99 s", lengthColumn, [] (auto& r) { r.durationSeconds = 59.99; }, "0:59", false },
        { "61 min", lengthColumn, [] (auto& r) { r.durationSeconds = 3660.0; }, "61:00", false },
        { "zero length", lengthColumn, [] (auto& r) { r.durationSeconds = 0.0; }, "0:00", false },
        { "44.1k", rateColumn, [] (auto&) {}, "44.1k", false },
        { "48.0k", rateColumn, [] (auto& r) { r.sampleRate = 48000.0; }, "48.0k", false },
        { "stereo", channelsColumn, [] (auto&) {}, "St", false },
        { "mono", channelsColumn, [] (auto& r) { r.isMono = true; }, "Mono", false },
        { "5.1", channelsColumn, [] (auto& r) { wide (r, "5.1", 6); }, "5.1", false },
        { "positions unknown", channelsColumn, [] (auto& r) { wide (r, "6 ch", 6); }, "6 ch", false },
        { "stereo with its figures", channelsColumn, [] (auto& r) { wide (r, "2.0", 2); }, "St", false },
        { "true peak of a surround", truePeakColumn,
          [] (auto& r) { wide (r, "5.1", 6); r.channelFigures.channels[4].truePeakDbtp = -0.2; }, "-0.2 dBTP", true },
        { "precise true peak of a surround", truePeakColumn,
          [] (auto& r) { wide (r, "5.1", 6); r.options.preciseInRecord = true; r.channelFigures.channels[5].preciseTruePeakDbtp = -0.4; },
          "-0.4 dBTP", true },
        { "on target", integratedColumn, [] (auto&) {}, "-14.0 LUFS", false },
        { "exactly 1 LU under", integratedColumn, [] (auto& r) { r.integratedLufs = -15.0; }, "-15.0 LUFS", false },
        { "1.1 LU under", integratedColumn, [] (auto& r) { r.integratedLufs = -15.1; }, "-15.1 LUFS", true },
        { "1.1 LU over", integratedColumn, [] (auto& r) { r.integratedLufs = -12.9; }, "-12.9 LUFS", true },
        { "silent", integratedColumn, [] (auto& r) { r.integratedLufs = -200.0; }, "-", true },
        { "-190 is missing", integratedColumn, [] (auto& r) { r.integratedLufs = -190.0; }, "-", true },
        { "range", rangeColumn, [] (auto&) {}, "6.3 LU", false },
        { "no range", rangeColumn, [] (auto& r) { r.hasLoudnessRange = false; }, "-", false },
        { "true peak = threshold", truePeakColumn, [] (auto&) {}, "-1.0 dBTP", false },
        { "true peak above, right channel", truePeakColumn, [] (auto& r) { r.truePeakRightDbtp = -0.9; }, "-0.9 dBTP", true },
        { "no true peak", truePeakColumn,
          [] (auto& r) { r.truePeakLeftDbtp = r.truePeakRightDbtp = -200.0; }, "-", false },
        { "sample peak below 0", maxColumn, [] (auto& r) { r.samplePeakMaxDbfs = -0.01; }, "-0.0 dBFS", false },
        { "sample peak exactly 0", maxColumn, [] (auto& r) { r.samplePeakMaxDbfs = 0.0; }, "0.0 dBFS", true },
        { "silent sample peak", maxColumn, [] (auto& r) { r.samplePeakMaxDbfs = -200.0; }, "-", false },
        { "no overs", oversColumn, [] (auto&) {}, "0", false },
        { "two overs", oversColumn, [] (auto& r) { r.truePeakOvers.add ({ 0.1, -0.5 }); r.truePeakOvers.add ({ 0.2, -0.2 }); }, "2", true },
        { "mono loss 1.5", monoColumn, [] (auto& r) { r.monoLossLu = 1.5; }, "HOLDS UP", false },
        { "mono loss 1.6", monoColumn, [] (auto& r) { r.monoLossLu = 1.6; }, "THINS OUT", false },
        { "mono loss 3.0", monoColumn, [] (auto& r) { r.monoLossLu = 3.0; }, "THINS OUT", false },
        { "mono loss 3.1", monoColumn, [] (auto& r) { r.monoLossLu = 3.1; }, "COLLAPSES", true },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh copy, so one case's change never leaks into the next.
        auto r = measuredRecord();
        c.change (r);
        const auto got = cell (r, c.column, target, threshold);
        EXPECT_EQ (got.text, juce::String (c.text)) << c.what;
        EXPECT_EQ (got.red, c.red) << c.what;
    }
}

TEST (FileTableCells, SharedDeliveryBoundaries)
{
    for (const auto& c : deliveryboundaries::cases())
    {
        SCOPED_TRACE (c.what);
        auto r = measuredRecord();
        r.integratedLufs = c.integratedLufs;
        r.truePeakLeftDbtp = r.truePeakRightDbtp = c.truePeakDbtp;
        r.durationSeconds = c.durationSeconds;

        const auto integrated = cell (r, integratedColumn, c.target, c.threshold);
        EXPECT_EQ (integrated.text, deliveryboundaries::withUnit (c.integratedText, " LUFS"));
        // The red check is skipped for missing readings. The table marks a missing integrated
        // value red by itself, while the shared cases record only whether the value is off target.
        if (! meterrules::isMissing (c.integratedLufs))
        {
            EXPECT_EQ (integrated.red, c.offTarget);   // a missing reading is red in the table by its own rule
        }

        const auto truePeak = cell (r, truePeakColumn, c.target, c.threshold);
        EXPECT_EQ (truePeak.text, deliveryboundaries::withUnit (c.truePeakText, " dBTP"));
        EXPECT_EQ (truePeak.red, c.overThreshold);

        EXPECT_EQ (cell (r, lengthColumn, c.target, c.threshold).text, juce::String (c.lengthText));
    }
}

TEST (FileTableCells, RedMarksFollowTheCurrentTargetAndThreshold)
{
    auto r = measuredRecord();
    // With the baseline at -14.0, a target of -16 is 2 LU away and red, while -14.5 is only 0.5 LU
    // away and black. The louder true peak of -1.0 is over a -1.1 threshold and red, and under 0.0
    // and black.
    EXPECT_TRUE (cell (r, integratedColumn, -16.0, -1.0).red);
    EXPECT_FALSE (cell (r, integratedColumn, -14.5, -1.0).red);
    EXPECT_TRUE (cell (r, truePeakColumn, -14.0, -1.1).red);
    EXPECT_FALSE (cell (r, truePeakColumn, -14.0, 0.0).red);
}

TEST (FileTableCells, FailedFileShowsNameAndReasonInRedAndNothingElse)
{
    // The record has only a name and an error. Its integrated -14.0 would be on target, yet the
    // failure must keep it out of the row.
    FileMeasurement r;
    r.fileName = "broken.wav";
    r.errorText = "Could not open the file.";
    r.integratedLufs = -14.0;

    EXPECT_EQ (cell (r, fileColumn, -14.0, -1.0).text, "broken.wav");
    EXPECT_TRUE (cell (r, fileColumn, -14.0, -1.0).red);
    EXPECT_EQ (cell (r, lengthColumn, -14.0, -1.0).text, "Could not open the file.");
    EXPECT_TRUE (cell (r, lengthColumn, -14.0, -1.0).red);
    // This relies on the column ids from rateColumn to monoColumn being contiguous, so the loop
    // covers every figure column.
    for (int id = rateColumn; id <= monoColumn; ++id)
        EXPECT_TRUE (cell (r, id, -14.0, -1.0).text.isEmpty()) << id;
}

TEST (FileTableCells, ColumnsAndWidthsByPosition)
{
    const auto& all = columns();
    ASSERT_EQ (all.size(), 10u);
    EXPECT_STREQ (all.front().title, "File");
    EXPECT_STREQ (all.back().title, "In mono");

    // At scale 1 the last column takes the rest of 892 - 2.
    const auto w = columnWidths (10, 892, 1.0f);
    // The nine fixed widths add up to 808, and 892 less the 2-pixel margin leaves 890, so the last
    // column gets 82. With three columns, the first two take 298 and the last gets 890 - 298 =
    // 592.
    EXPECT_EQ (w, (std::vector<int> { 232, 66, 60, 46, 96, 72, 92, 86, 58, 82 }));

    // Hidden columns: the last visible one still fills the table; at least 20.
    EXPECT_EQ (columnWidths (3, 892, 1.0f), (std::vector<int> { 232, 66, 592 }));
    // At 400 the remainder is negative, so the last column is held at 20.
    EXPECT_EQ (columnWidths (10, 400, 1.0f).back(), 20);
    // At 1.5 the fixed widths scale (232 becomes 348) and sum to 1212, but the margin stays 2, so
    // the last column is 1338 - 2 - 1212 = 124.
    EXPECT_EQ (columnWidths (10, 1338, 1.5f), (std::vector<int> { 348, 99, 90, 69, 144, 108, 138, 129, 87, 124 }));

    // Row height is 22 scaled and rounded, so 0.8 gives 17.6 and then 18. At 0.3 the result of 6.6
    // is lifted to 8, a floor under small scales.
    EXPECT_EQ (rowHeight (1.0f), 22);
    EXPECT_EQ (rowHeight (1.5f), 33);
    EXPECT_EQ (rowHeight (0.8f), 18);
    EXPECT_EQ (rowHeight (0.3f), 8);
}
