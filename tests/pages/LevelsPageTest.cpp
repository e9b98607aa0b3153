#include "pages/LevelsPage.h"

#include "pages/PageColours.h"
#include "pages/PageReadings.h"
#include "PageTestSupport.h"
#include "style/VintageLookAndFeel.h"

#include <gtest/gtest.h>

using pagetest::pixelOf;

namespace
{
    const juce::String dash = juce::String::charToString (0x2014);
}

TEST (LevelsPage, LanesRunFromPlus6ToMinus54AndTheThresholdLabelAvoidsTheLanesTop)
{
    EXPECT_EQ (LevelsPage::levelToY (6.0, 124.0f), 124.0f);
    EXPECT_EQ (LevelsPage::levelToY (-54.0, 124.0f), 200.0f);
    EXPECT_EQ (LevelsPage::levelToY (-200.0, 210.0f), 286.0f);
    EXPECT_FLOAT_EQ (LevelsPage::levelToY (0.0, 124.0f), 131.6f);
    EXPECT_EQ (LevelsPage::correlationToY (1.0f), 350.0f);
    EXPECT_EQ (LevelsPage::correlationToY (0.0f), 378.0f);
    EXPECT_EQ (LevelsPage::correlationToY (-1.0f), 406.0f);

    struct Case { double threshold; float laneTop, labelTop; };
    const Case cases[] = {
        { 0.0, 124.0f, 132.0f },     // the line 7.6 below the top: label below it
        { -0.3, 124.0f, 132.0f },    // 7.98 below
        { -6.0, 124.0f, 128.0f },    // 15.2 below: label above it
        { -6.0, 210.0f, 214.0f },
        { -4.3, 124.0f, 126.0f },    // 13.05 below: above
        { -4.2, 124.0f, 137.0f },    // 12.92 below: below
    };
    for (const auto& c : cases)
        EXPECT_EQ (LevelsPage::thresholdLabelTop (c.threshold, c.laneTop), c.labelTop) << c.threshold;
}

TEST (LevelsPage, ReadoutsFullScaleOverThresholdAndTheMonoVerdict)
{
    struct Case { double peak, truePeak, monoLoss; juce::String peakText, word, unit; bool peakRed, truePeakRed, monoRed; };
    const Case cases[] = {
        { 0.0, -0.3, 3.0, "0.0", "THINS OUT", "-3.0 LU", true, false, false },
        { -0.1, -0.2, 3.1, "-0.1", "COLLAPSES", "-3.1 LU", false, true, true },
        { -6.04, -1.0, 1.5, "-6.0", "HOLDS UP", "-1.5 LU", false, false, false },
        { -200.0, -200.0, 0.0, dash, "HOLDS UP", "-0.0 LU", false, false, false },   // a mono or silent file
        { 2.5, 1.0, 1.51, "2.5", "THINS OUT", "-1.5 LU", true, true, false },
    };
    for (const auto& c : cases)
    {
        pagereadings::Levels r;
        r.peakLeft = c.peak;
        r.peakRight = -20.0;
        r.truePeakLeft = c.truePeak;
        r.truePeakRight = -20.0;
        r.hasMono = true;
        r.monoLossLu = c.monoLoss;
        const auto boxes = LevelsPage::readouts (r, true, -0.3);
        EXPECT_EQ (boxes[LevelsPage::peakLeft].value, c.peakText);
        EXPECT_EQ (boxes[LevelsPage::peakLeft].red, c.peakRed) << c.peak;
        EXPECT_FALSE (boxes[LevelsPage::peakRight].red);
        EXPECT_EQ (boxes[LevelsPage::truePeakLeft].red, c.truePeakRed) << c.truePeak;
        EXPECT_EQ (boxes[LevelsPage::inMono].value, c.word) << c.monoLoss;
        EXPECT_EQ (boxes[LevelsPage::inMono].unit, c.unit) << c.monoLoss;
        EXPECT_EQ (boxes[LevelsPage::inMono].red, c.monoRed) << c.monoLoss;
        EXPECT_EQ (boxes[LevelsPage::peakLeft].unit, "dBFS");
        EXPECT_EQ (boxes[LevelsPage::truePeakRight].unit, "dBTP");
    }

    // No record: dashes, and IN MONO without a unit.
    const auto none = LevelsPage::readouts ({}, false, -0.3);
    for (auto& b : none)
    {
        EXPECT_EQ (b.value, dash) << b.label;
        EXPECT_FALSE (b.red) << b.label;
    }
    EXPECT_TRUE (none[LevelsPage::inMono].unit.isEmpty());
    EXPECT_EQ (none[LevelsPage::peakLeft].x, 54.0f);
    EXPECT_EQ (none[LevelsPage::inMono].x, 662.0f);
}

TEST (LevelsPage, OversLineCountsInTheSingularForOneAndQuotesTheThresholdTheyWereCountedAt)
{
    EXPECT_EQ (LevelsPage::oversLine (0, -0.3, -0.3), "0 true peak overs above -0.3 dBTP");
    EXPECT_EQ (LevelsPage::oversLine (1, -0.3, -0.3), "1 true peak over above -0.3 dBTP");
    EXPECT_EQ (LevelsPage::oversLine (3, -1.0, -1.0), "3 true peak overs above -1.0 dBTP");
    EXPECT_EQ (LevelsPage::oversLine (2, 0.0, 0.0), "2 true peak overs above 0.0 dBTP");
    EXPECT_EQ (LevelsPage::oversLine (1, -0.3, -1.0), "1 true peak over above -0.3 dBTP, counted when measured");
    EXPECT_EQ (LevelsPage::oversLine (12, -0.3, 0.0), "12 true peak overs above -0.3 dBTP, counted when measured");

    // The longest line still fits its place at the bottom right of the page.
    const auto font = VintageLookAndFeel::plainFont (10.0f);
    EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, LevelsPage::oversLine (1234, -0.3, -6.0)), 318.0f);
}

TEST (LevelsPage, TakesTheMouseOverLanesAndPhaseStripOnlyAndAClickSeeks)
{
    const auto record = pagetest::makeRecord();
    LevelsPage page;
    page.setRecord (pagetest::borrowed (record));
    const float scale = 0.75f;
    page.setScale (scale);
    page.setSize (645, 642);

    const auto hits = [&] (float x, float y) { return page.hitTest ((int) std::ceil (x * scale), (int) std::ceil (y * scale)); };
    EXPECT_TRUE (hits (100.0f, 130.0f));
    EXPECT_TRUE (hits (100.0f, 205.0f));    // the gap between the lanes
    EXPECT_TRUE (hits (700.0f, 400.0f));
    EXPECT_FALSE (hits (100.0f, 300.0f));
    EXPECT_FALSE (hits (200.0f, 530.0f));   // the scope
    EXPECT_FALSE (hits (680.0f, 750.0f));   // the threshold knob
    EXPECT_FALSE (hits (770.0f, 160.0f));   // lane letters

    std::vector<double> seeks;
    std::vector<std::pair<float, float>> views;
    page.onSeek = [&] (double t) { seeks.push_back (t); };
    page.onViewChanged = [&] (float s, float z) { views.push_back ({ s, z }); };

    const auto at = [&] (float x, float y, juce::ModifierKeys mods = {}) { return pagetest::mouseEvent (page, { x * scale, y * scale }, mods); };
    page.mouseDown (at (264.0f, 380.0f));
    page.mouseUp (at (265.0f, 380.0f));
    ASSERT_EQ (seeks.size(), 1u);
    EXPECT_NEAR (seeks[0], 45.27, 0.01);    // (265 − 98) / 664 × 180

    juce::MouseWheelDetails down {};
    down.deltaY = -0.5f;
    page.mouseWheelMove (at (430.0f, 150.0f, juce::ModifierKeys::shiftModifier), down);
    EXPECT_FLOAT_EQ (page.getView().getZoom(), 1.0f);     // 0.8 from the whole file stays whole
    juce::MouseWheelDetails up {};
    up.deltaY = 0.5f;
    page.mouseWheelMove (at (430.0f, 150.0f, juce::ModifierKeys::shiftModifier), up);
    ASSERT_EQ (views.size(), 2u);
    EXPECT_FLOAT_EQ (views.back().first, 0.5f - 0.5f / 1.25f);
    EXPECT_FLOAT_EQ (views.back().second, 1.25f);
    page.mouseWheelMove (at (90.0f, 150.0f, juce::ModifierKeys::shiftModifier), up);   // left of the band
    EXPECT_EQ (views.size(), 2u);

    // A drag scrolls and does not seek.
    page.mouseDown (at (400.0f, 150.0f));
    page.mouseDrag (at (300.0f, 150.0f));
    page.mouseUp (at (300.0f, 150.0f));
    EXPECT_EQ (seeks.size(), 1u);
    EXPECT_GT (page.getView().getViewStart(), 0.1f);
}

//==============================================================================
class LevelsPagePixels : public testing::TestWithParam<float> {};

TEST_P (LevelsPagePixels, BarsMarksPlayheadAndScopeLandWhereTheGeometrySays)
{
    using namespace pagecolours;
    const auto scale = GetParam();
    const auto record = pagetest::makeRecord();
    LevelsPage page;
    page.setRecord (pagetest::borrowed (record));

    const auto image = pagetest::snapshot (page, scale, 856);
    pagetest::save (image, "levels-stopped-" + juce::String (scale));
    const int tolerance = 6;

    // Left lane: bars up to -12 dBFS (y 146.8) in the steady part, paper above them.
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 170, scale), paper.overlaidWith (peakBlue.withAlpha (0.55f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 143, scale), paper, tolerance);
    // Right lane: -14 dBFS (y 235.3).
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 255, scale), paper.overlaidWith (peakBlue.withAlpha (0.55f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 230, scale), paper, tolerance);
    // The threshold line (-0.3 at 131.98) lies on the 0 dBFS grid row 131.
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 131, scale), juce::Colour (0xffb9c3c9).overlaidWith (red.withAlpha (0.8f)), tolerance);
    // The -24 grid row (162) under the bar.
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 162, scale), juce::Colour (0xffdbd7cd).overlaidWith (peakBlue.withAlpha (0.55f)), tolerance);
    // Over marks from the lane's top down to the threshold line at x 323, above the burst's bars.
    EXPECT_PIXEL_NEAR (image, pixelOf (323, 128, scale), paper.overlaidWith (red.withAlpha (0.95f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (323, 214, scale), paper.overlaidWith (red.withAlpha (0.95f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (325, 128, scale), paper, tolerance);
    // Phase strip: the lower half washed red; the trace at -0.5 in the out-of-phase stretch.
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 395, scale), paper.overlaidWith (red.withAlpha (0.05f)), tolerance);
    const auto trace = image.getPixelAt (pixelOf (559, 392, scale).x, (int) (392.0f * scale));
    EXPECT_LT (pagetest::rgbDistance (trace, gold), pagetest::rgbDistance (trace, paper)) << trace.toDisplayString (true);
    // A scope cell at the maximum count is drawn at full strength.
    EXPECT_PIXEL_NEAR (image, pixelOf (206, 519, scale), peakBlue, tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (150, 490, scale), paper, tolerance);

    page.setPlayhead (30.0, true);
    const float left[] { 0.5f }, right[] { 0.3f };
    page.setScopeOverlay (left, right, 1);
    const auto playing = pagetest::snapshot (page, scale, 856);
    pagetest::save (playing, "levels-playing-" + juce::String (scale));
    // The playhead runs through both lanes and the phase strip, gold at 0.8.
    EXPECT_PIXEL_NEAR (playing, pixelOf (208, 142, scale), paper.overlaidWith (gold.withAlpha (0.8f)), tolerance);
    EXPECT_PIXEL_NEAR (playing, pixelOf (208, 395, scale),
                       paper.overlaidWith (red.withAlpha (0.05f)).overlaidWith (gold.withAlpha (0.8f)), tolerance);
    // The picture dims while playing (overlapping cells at 0.1 each), and the overlay's point
    // (L 0.5, R 0.3: side -0.1, mid 0.4) stands at (188, 506).
    const auto dimmed = playing.getPixelAt (pixelOf (206, 519, scale).x, pixelOf (206, 519, scale).y);
    EXPECT_GT (pagetest::rgbDistance (dimmed, paper), 20) << dimmed.toDisplayString (true);
    EXPECT_GT (pagetest::rgbDistance (dimmed, peakBlue), 100) << dimmed.toDisplayString (true);
    EXPECT_PIXEL_NEAR (playing, pixelOf (188, 506, scale), paper.overlaidWith (gold.withAlpha (0.75f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (188, 506, scale), paper, tolerance);
}

INSTANTIATE_TEST_SUITE_P (Sizes, LevelsPagePixels, testing::Values (1.0f, 1.5f),
                          [] (const testing::TestParamInfo<float>& info) { return info.param == 1.0f ? "Medium" : "Large"; });

// The left channel goes over twice in the burst (0.5 dBTP at 61.0 s, 1.2 at 62.3 s) while the right
// one never rises above -13: with the marker running, each TRUE PEAK box shows its own channel's
// largest so far and only the left one's outline turns red.
TEST (LevelsPage, TruePeakBoxesAtTheMarkerFollowTheirOwnChannel)
{
    using namespace pagecolours;
    const auto record = pagetest::makeRecord();
    LevelsPage page;
    page.setRecord (pagetest::borrowed (record));
    page.setThreshold (-0.3);

    struct Case { double seconds; const char* left; const char* right; bool leftRed; };
    const Case cases[] = {
        { 30.0, "-11.5", "-13.0", false },   // before the burst
        { 61.5, "0.5", "-13.0", true },      // between the two overs
        { 100.0, "1.2", "-13.0", true },     // after both
    };
    const auto scale = 2.0f;
    for (const auto& c : cases)
    {
        page.setPlayhead (c.seconds, true);
        const auto image = pagetest::snapshot (page, scale, 856);
        pagetest::save (image, "levels-marker-at-" + juce::String (c.seconds, 1) + "s");

        const auto boxes = LevelsPage::readouts (pagereadings::levelsAt (&record, true, c.seconds), true, -0.3);
        EXPECT_EQ (boxes[LevelsPage::truePeakLeft].value, c.left) << c.seconds;
        EXPECT_EQ (boxes[LevelsPage::truePeakRight].value, c.right) << c.seconds;
        for (auto which : { LevelsPage::truePeakLeft, LevelsPage::truePeakRight })
        {
            const auto& box = boxes[which];
            const auto edge = image.getPixelAt (juce::roundToInt ((box.x + box.width / 2.0f) * scale), juce::roundToInt (662.5f * scale));
            const auto shouldBeRed = which == LevelsPage::truePeakLeft && c.leftRed;
            EXPECT_EQ (pagetest::rgbDistance (edge, red) < pagetest::rgbDistance (edge, plainBorder), shouldBeRed)
                << c.seconds << " s, box " << (int) which << ": " << edge.toDisplayString (true);
        }
    }
}

// While the file's own audio is still being opened for the running marker, the scope's note says
// so instead of leaving the scope silent without a word.
TEST (LevelsPage, TheScopeNoteSaysWhileTheAudioIsOpening)
{
    const auto record = pagetest::makeRecord();
    LevelsPage page;
    page.setRecord (pagetest::borrowed (record));
    page.setPlayhead (30.0, true);

    const juce::Rectangle<int> note (280, 576, 446, 12);
    const auto noteOf = [&] (const juce::Image& image) { return image.getClippedImage (note); };
    const auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };

    const auto silent = pagetest::snapshot (page, 1.0f, 856);
    page.setPlayheadAudioOpening (true);
    EXPECT_TRUE (page.isPlayheadAudioOpening());
    const auto opening = pagetest::snapshot (page, 1.0f, 856);
    pagetest::save (opening, "levels-audio-opening");

    EXPECT_GT (differ (noteOf (silent), noteOf (opening)), 50);

    // Only with the marker on: a stopped scope shows the whole picture whatever the reader does.
    page.setPlayhead (0.0, false);
    const auto stopped = pagetest::snapshot (page, 1.0f, 856);
    page.setPlayheadAudioOpening (false);
    EXPECT_EQ (differ (noteOf (stopped), noteOf (pagetest::snapshot (page, 1.0f, 856))), 0);
}

TEST (LevelsPage, KeptLanesStripAndPictureLookTheSameAsDrawingAfresh)
{
    const auto record = pagetest::makeRecord();
    const float overlay[] { 0.2f, -0.3f, 0.5f };
    for (float scale : { 0.75f, 1.0f, 1.5f })
        for (bool playing : { false, true })
        {
            const auto render = [&] (bool keep)
            {
                LevelsPage page;
                page.setKeepsLayers (keep);
                page.setRecord (pagetest::borrowed (record));
                page.setView (0.2f, 1.7f);
                page.setPlayhead (playing ? 95.0 : 0.0, playing);
                page.setScopeOverlay (overlay, overlay, playing ? 3 : 0);
                if (keep)
                    pagetest::snapshot (page, scale, 856);    // the first paint keeps the images
                return pagetest::snapshot (page, scale, 856);
            };
            const auto d = pagetest::compare (render (false), render (true),
                                              { { 98, 124, 664, 76 }, { 98, 210, 664, 76 }, { 98, 346, 664, 64 }, StereoImageScope::square },
                                              scale);
            EXPECT_LE (d.inside, 3) << "scale " << scale << " at " << d.where.x << ", " << d.where.y;
            EXPECT_LE (d.outline, 48) << "scale " << scale;
        }
}

namespace
{
    // makeRecord's programme as a 5.1 file measured over every channel: the channels' block peaks
    // each a few dB apart, and the second over reached in the centre.
    FileMeasurement wideRecord (int channels = 6)
    {
        auto r = pagetest::makeRecord();
        const juce::StringArray names { "L", "R", "C", "LFE", "Ls", "Rs" };
        r.channelFigures.fileChannels = channels;
        r.channelFigures.allChannels = true;
        r.channelFigures.layoutName = channels == 6 ? "5.1" : juce::String (channels) + " ch";
        for (int c = 0; c < channels; ++c)
        {
            ChannelFigures::Channel channel;
            channel.name = c < names.size() ? names[c] : "Ch" + juce::String (c + 1);
            channel.truePeakDbtp = c == 2 ? 1.2 : -13.0;
            r.channelFigures.channels.push_back (channel);
            juce::Array<float> peaks;
            for (auto v : r.samplePeakRightHistory)
                peaks.add (v - 2.0f * (float) c);
            r.channelPeakHistories.push_back (peaks);
        }
        r.truePeakLeftDbtp = 0.5;
        r.truePeakOverChannels.add (0);
        r.truePeakOverChannels.add (2);
        return r;
    }
}

TEST (LevelsPage, AWideFileHasALanePerChannelInTheBoxOfTheTwo)
{
    const auto stereo = LevelsPage::lanesFor (nullptr);
    ASSERT_EQ (stereo.size(), 2u);
    EXPECT_EQ (stereo[0].top, LevelsPage::leftLaneTop);
    EXPECT_EQ (stereo[1].top, LevelsPage::rightLaneTop);
    EXPECT_EQ (stereo[1].height, LevelsPage::laneHeight);
    EXPECT_EQ (stereo[1].name, "R");

    for (int channels : { 6, 12 })
    {
        const auto record = wideRecord (channels);
        const auto lanes = LevelsPage::lanesFor (&record);
        ASSERT_EQ ((int) lanes.size(), juce::jmin (channels, LevelsPage::maxLanes)) << channels;
        juce::StringArray names;
        for (size_t i = 0; i < lanes.size(); ++i)
        {
            names.add (lanes[i].name);
            EXPECT_EQ (lanes[i].channel, (int) i);
            EXPECT_GE (lanes[i].top, LevelsPage::leftLaneTop);
            EXPECT_LE (lanes[i].top + lanes[i].height, LevelsPage::lanesBottom);
            if (i > 0)
                EXPECT_GE (lanes[i].top, lanes[i - 1].top + lanes[i - 1].height + 1.0f);   // a gap between lanes
        }
        if (channels == 6)
            EXPECT_EQ (names.joinIntoString (" "), "L R C LFE Ls Rs");
    }

    // The footer names the channel with the highest true peak when it is not L or R.
    auto record = wideRecord();
    EXPECT_EQ (LevelsPage::loudestChannelNote (record), ", highest true peak in C");
    record.channelFigures.channels[2].truePeakDbtp = -20.0;
    EXPECT_EQ (LevelsPage::loudestChannelNote (record), "");
    EXPECT_EQ (LevelsPage::loudestChannelNote (pagetest::makeRecord()), "");
}

TEST (LevelsPage, AnOverIsMarkedInTheLaneOfItsChannelOnly)
{
    const auto record = wideRecord();
    LevelsPage page;
    page.setRecord (pagetest::borrowed (record));
    page.setThreshold (-6.0);   // a line far enough down for the marks to be seen
    const auto scale = 2.0f;
    const auto image = pagetest::snapshot (page, scale, 856);

    // The second over, at 62.3 s of 180: its mark hangs from the top of the C lane, not of the others.
    const auto x = (float) (int) (timeaxis::plotLeft + (float) timeaxis::plotColumns * 62.3f / 180.0f);
    const auto lanes = LevelsPage::lanesFor (&record);
    const auto isRed = [&] (const LevelsPage::Lane& lane)
    {
        const auto p = image.getPixelAt (pixelOf (x, lane.top + 2.0f, scale).x, pixelOf (x, lane.top + 2.0f, scale).y);
        return pagetest::rgbDistance (p, pagecolours::red) < 60;
    };
    EXPECT_TRUE (isRed (lanes[2]));
    for (size_t i : { 1u, 3u, 4u, 5u })
        EXPECT_FALSE (isRed (lanes[i])) << lanes[i].name;
    // The first over is the left channel's.
    const auto first = (float) (int) (timeaxis::plotLeft + (float) timeaxis::plotColumns * 61.0f / 180.0f);
    const auto p = pixelOf (first, lanes[0].top + 2.0f, scale);
    EXPECT_LT (pagetest::rgbDistance (image.getPixelAt (p.x, p.y), pagecolours::red), 60);
}
