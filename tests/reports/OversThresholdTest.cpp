// Overs are counted against the threshold in force when a file is measured; every place that quotes
// them quotes that one, whatever the threshold is now.
#include "ReportTestSupport.h"

#include "pages/LevelsPage.h"
#include "reports/ReportCharts.h"
#include "reports/TextReport.h"

TEST (OversThreshold, CountedAtMinusZeroPointThreeQuotedSoWhereverTheThresholdMovesTo)
{
    auto r = reporttest::record();
    // Each of the three overs (-0.2, 0.1 and 0.4 dBTP) lies above the -0.3 dBTP threshold stored
    // on the record, so every quote below should say 3.
    reporttest::addOvers (*r, { { 30.0, -0.2 }, { 95.0, 0.1 }, { 120.0, 0.4 } });
    r->oversThresholdDbtp = -0.3;

    // If the count were redone at the current threshold, -1.0 would still give 3, but 0.0 would
    // give 2 (only 0.1 and 0.4). The expected "3" in both passes shows the count made at measuring
    // time is kept.
    for (double now : { -1.0, 0.0 })
    {
        SCOPED_TRACE ("threshold now " + std::to_string (now));
        EXPECT_EQ (LevelsPage::oversLine (r->truePeakOvers.size(), meterrules::oversThreshold (*r, now), now),
                   "3 true peak overs above -0.3 dBTP, counted when measured");

        juce::StringArray key;
        for (auto& item : reportcharts::keyItems (reporttest::snapshotOf (PageId::loudness, reportkinds::loudnessFullReport, r, -14.0, now)))
            key.add (item.text);
        EXPECT_TRUE (key.contains ("3 true peak overs above -0.3 dBTP")) << key.joinIntoString (" | ");
        juce::StringArray levelsKey;
        for (auto& item : reportcharts::keyItems (reporttest::snapshotOf (PageId::levels, reportkinds::levelsFullReport, r, -14.0, now)))
            levelsKey.add (item.text);
        EXPECT_TRUE (levelsKey.contains ("3 true peak overs above -0.3 dBTP, where they happened")) << levelsKey.joinIntoString (" | ");

        // The Threshold line quotes the current value, while the Overs line keeps quoting the -0.3
        // dBTP stored on the record.
        const auto text = textreport::reportText (reporttest::snapshotOf (PageId::levels, reportkinds::peakSummary, r, -14.0, now));
        EXPECT_TRUE (text.contains ("Threshold  " + meterrules::oneDecimal (now) + " dBTP\n")) << text;
        EXPECT_TRUE (text.contains ("Overs      counted above -0.3 dBTP when measured\n")) << text;
    }

    // Files measured at different thresholds: the text report names each.
    auto other = reporttest::record ("Other.wav");
    // With the second file at -1.0, the two records disagree, so the delivery-check text lists
    // each distinct threshold in list order instead of one shared value.
    other->oversThresholdDbtp = -1.0;
    const auto both = ReportSnapshot::forFiles ({ r, other }, reportkinds::deliveryCheck, -14.0, 0.0, reporttest::fixedTime());
    ASSERT_TRUE (both.has_value());
    EXPECT_TRUE (textreport::reportText (*both).contains (
        "Overs      counted above each file's threshold when measured (-0.3, -1.0 dBTP)\n"));
}
