#include "ReportTestSupport.h"

#include "pages/LevelScale.h"
#include "reports/ReportCharts.h"

using namespace reportkinds;

namespace
{
    const juce::Colour background { 0xfff6f3ec };
    const juce::Colour red { 0xffb8352a };

    // A chart drawn at one pixel per unit into a box at (0, 0, 600, 120), with two spare pixels
    // on the right and at the bottom for what lands on the box's edges.
    juce::Image draw (const ReportSnapshot& s)
    {
        juce::Image image (juce::Image::ARGB, 602, 122, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        reportcharts::drawChart (g, { 0.0f, 0.0f, 600.0f, 120.0f }, s);
        return image;
    }

    // A record with nothing to draw unless a test adds it.
    std::shared_ptr<FileMeasurement> bare()
    {
        auto r = std::make_unique<FileMeasurement>();
        r->fileName = "bare.wav";
        r->measured = true;
        r->durationSeconds = 10.0;
        return r;
    }

    bool reddish (juce::Colour c)
    {
        return c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60;
    }

    juce::StringArray texts (const std::vector<reportcharts::KeyItem>& items)
    {
        juce::StringArray result;
        for (auto& item : items)
            result.add ((item.tick ? "tick " : "bar ") + item.colour.toDisplayString (true) + " " + item.text);
        return result;
    }
}

TEST (ReportCharts, KeyItemsOfEveryKind)
{
    auto r = reporttest::record();
    reporttest::addOvers (*r, { { 1.0, -0.2 }, { 2.0, -0.1 }, { 3.0, 0.2 } });

    const auto keyOf = [&] (PageId page, int kind) { return texts (reportcharts::keyItems (reporttest::snapshotOf (page, kind, r))); };

    EXPECT_EQ (keyOf (PageId::loudness, loudnessFullReport).joinIntoString ("|"),
               "bar FF3E6E8E Short-term loudness, over time|bar FF1F4258 Integrated -14.2 LUFS|"
               "bar FFB8352A Your target -14.0 LUFS|bar FF6F8F6A Loudness range 6.3 LU|"
               "tick FFB8352A 3 true peak overs above -0.3 dBTP");
    EXPECT_EQ (keyOf (PageId::loudness, dynamicRange).size(), 2);
    EXPECT_EQ (keyOf (PageId::loudness, loudnessTruePeakLog).joinIntoString ("|"),
               "bar FF3E6E8E Short-term loudness, over time|tick FFB8352A 3 true peak overs above -0.3 dBTP");
    EXPECT_EQ (keyOf (PageId::levels, peakSummary).joinIntoString ("|"),
               "bar FF4A7A9A Sample peak, over time|bar FFB8352A Your threshold -0.3 dBTP|"
               "tick FFB8352A 3 true peak overs above -0.3 dBTP, where they happened");
    EXPECT_EQ (keyOf (PageId::levels, phaseReport).joinIntoString ("|"),
               "bar FF4A7A9A Every moment of the track drawn on top of itself|"
               "bar FF4A7A9A Upright is centred, flat is out of phase");

    // Without a loudness range the full report has four entries; a missing integrated reads "--".
    r->hasLoudnessRange = false;
    r->integratedLufs = -200.0;
    const auto withoutRange = keyOf (PageId::loudness, loudnessFullReport);
    EXPECT_EQ (withoutRange.size(), 4);
    EXPECT_EQ (withoutRange[1], "bar FF1F4258 Integrated -- LUFS");
    EXPECT_EQ (keyOf (PageId::loudness, dynamicRange).size(), 1);

    EXPECT_TRUE (reportcharts::keyItems (ReportSnapshot {}).empty());
}

TEST (ReportCharts, TargetLinesPinToTheBoxEdges)
{
    auto r = bare();
    auto s = reporttest::snapshotOf (PageId::loudness, loudnessSummary, r, -3.0);
    auto image = draw (s);
    EXPECT_TRUE (reddish (image.getPixelAt (300, 0)));      // clamped to -4, the top edge
    EXPECT_FALSE (reddish (image.getPixelAt (300, 1)));

    s.target = -60.0;
    image = draw (s);
    EXPECT_TRUE (reddish (image.getPixelAt (300, 120)));    // clamped to -56, the bottom edge
    EXPECT_FALSE (reddish (image.getPixelAt (300, 119)));
}

TEST (ReportCharts, ThresholdAtFullScaleSitsOnTheFullScaleLine)
{
    auto r = bare();
    auto image = draw (reporttest::snapshotOf (PageId::levels, peakSummary, r, -14.0, 0.0));
    // Lane L is 57 high: full scale is a tenth of the way down, row 5, where the threshold goes too.
    EXPECT_TRUE (reddish (image.getPixelAt (300, 5)));
    EXPECT_EQ (image.getPixelAt (300, 4), background);
    EXPECT_EQ (image.getPixelAt (300, 6), background);
}

TEST (ReportCharts, AnOverAtTheVeryEndIsDrawnAtTheRightEdge)
{
    auto r = bare();
    reporttest::addOvers (*r, { { 10.0, 0.5 } });
    const auto image = draw (reporttest::snapshotOf (PageId::loudness, loudnessTruePeakLog, r));
    EXPECT_EQ (image.getPixelAt (600, 60), red);
    EXPECT_EQ (image.getPixelAt (599, 60), background);

    // A zero duration draws no marks at all.
    r->durationSeconds = 0.0;
    EXPECT_EQ (draw (reporttest::snapshotOf (PageId::loudness, loudnessTruePeakLog, r)).getPixelAt (600, 60), background);
}

TEST (ReportCharts, AShortHistoryFillsEveryColumn)
{
    auto r = bare();
    r->shortTermHistory.addArray ({ -10.0f, -30.0f, -50.0f });
    const auto image = draw (reporttest::snapshotOf (PageId::loudness, loudnessSummary, r, -100.0));
    reporttest::save (image, "chart-short-history");
    // y = (-4 - v) / 52 x 120: 13.8, 60, 106.2.
    const auto traced = [&] (int x, int y)
    {
        return reporttest::anyPixelNear (image, { x, y - 1, 1, 3 }, background.interpolatedWith (juce::Colour (0xff3e6e8e), 0.5f), 120);
    };
    EXPECT_TRUE (traced (100, 14));
    EXPECT_TRUE (traced (300, 60));
    EXPECT_TRUE (traced (500, 106));
    EXPECT_FALSE (traced (100, 60));
}

TEST (ReportCharts, StereoImageCellsFromFaintToFull)
{
    auto r = bare();
    auto image = draw (reporttest::snapshotOf (PageId::levels, phaseReport, r));
    // An empty picture: paper only, with circle, cross and border. The square is 112 wide from 244.
    EXPECT_EQ (image.getPixelAt (260, 30), juce::Colour (0xffefebe1));

    // Cells holding the largest count are drawn at full strength, cells of one sample faintly.
    for (int row = 8; row < 15; ++row)
        for (int col = 28; col < 35; ++col)
        {
            r->imageDensity[row * 256 + col] = 1000000;
            r->imageDensity[(row + 180) * 256 + col + 170] = 1;
        }
    r->imageDensityMax = 1000000;
    image = draw (reporttest::snapshotOf (PageId::levels, phaseReport, r));
    reporttest::save (image, "chart-image");
    // 112 / 256 units per cell from (244, 4): cells 28 to 34 cover x 256.3 to 259.8, rows 8 to 14 y 7.5 to 11.1.
    EXPECT_LE (reporttest::distance (image.getPixelAt (258, 9), juce::Colour (0xff4a7a9a)), 12);
    const auto faint = image.getPixelAt (258 + 74, 9 + 79);
    EXPECT_LT (faint.getRed(), 0xef);
    EXPECT_GT (faint.getRed(), 0xa0);
}

// The Loudness summary's INTEGRATED label stands clear of the grid's numbers and inside the box,
// whatever the file's loudness: just under the -12 line (where it once covered "-12") and at the
// top for a loud master.
TEST (ReportCharts, TheIntegratedLabelOfTheSummaryLeavesTheGridNumbersAlone)
{
    const juce::Rectangle<int> chartBox (0, 0, 600, 120);
    const auto integratedRow = [] (double lufs) { return (int) (levelscale::loudnessDepth (lufs) * 120.0f); };
    for (double integrated : { -14.2, -13.0, -24.9, -4.5 })
    {
        SCOPED_TRACE (integrated);
        auto r = reporttest::record();
        r->integratedLufs = integrated;
        const auto withLabel = draw (reporttest::snapshotOf (PageId::loudness, loudnessSummary, r));
        r->integratedLufs = -200.0;
        const auto without = draw (reporttest::snapshotOf (PageId::loudness, loudnessSummary, r));

        // What the label and its line add lies right of the numbers' column and inside the box.
        int addedOnNumbers = 0, addedOutside = 0, added = 0;
        for (int y = 0; y < withLabel.getHeight(); ++y)
            for (int x = 0; x < withLabel.getWidth(); ++x)
                if (withLabel.getPixelAt (x, y) != without.getPixelAt (x, y))
                {
                    ++added;
                    const auto inBox = chartBox.contains (x, y);
                    addedOutside += inBox ? 0 : 1;
                    // The grid numbers' column, away from the integrated line itself.
                    addedOnNumbers += inBox && x < chartBox.getX() + 25 && std::abs (y - integratedRow (integrated)) > 1 ? 1 : 0;
                }
        EXPECT_GT (added, 50);
        EXPECT_EQ (addedOutside, 0);
        EXPECT_EQ (addedOnNumbers, 0);
    }
}
