#include "pages/LoudnessPage.h"

#include "pages/PageColours.h"
#include "PageTestSupport.h"

#include <gtest/gtest.h>

using pagetest::pixelOf;

namespace
{
    const juce::String dash = juce::String::charToString (0x2014);
    const std::array<bool, LoudnessPage::numReadouts> startLit { true, false, true, false, false };

    pagereadings::Loudness figures (double integrated, double truePeak)
    {
        pagereadings::Loudness r;
        r.integrated = integrated;
        r.momentary = -20.0;
        r.shortTerm = -21.0;
        r.truePeak = truePeak;
        r.hasRange = true;
        r.range = 7.26;
        return r;
    }
}

TEST (LoudnessPage, LoudnessScaleRunsFromMinus4AtTheTopToMinus56AtTheBottom)
{
    EXPECT_EQ (LoudnessPage::loudnessToY (-4.0), 112.0f);
    EXPECT_EQ (LoudnessPage::loudnessToY (-56.0), 282.0f);
    EXPECT_EQ (LoudnessPage::loudnessToY (10.0), 112.0f);
    EXPECT_EQ (LoudnessPage::loudnessToY (-200.0), 282.0f);
    EXPECT_EQ ((int) LoudnessPage::loudnessToY (-14.0), 144);
    EXPECT_EQ ((int) LoudnessPage::loudnessToY (-24.0), 177);
}

TEST (LoudnessPage, ReadoutsTurnRedOnlyWhereTheRulesSay)
{
    struct Case { double integrated, truePeak, target, threshold; bool measured, integratedRed, truePeakRed; };
    const Case cases[] = {
        { -15.0, -1.0, -14.0, -0.3, true, false, false },     // exactly 1 LU from the target passes
        { -15.05, -1.0, -14.0, -0.3, true, true, false },     // 1.05 LU does not
        { -12.95, -0.3, -14.0, -0.3, true, true, false },     // a true peak equal to the threshold passes
        { -14.0, -0.2, -14.0, -0.3, true, false, true },
        { -200.0, -200.0, -14.0, -0.3, true, false, false },  // no value is never red
        { -30.0, 3.0, -14.0, -0.3, false, false, true },      // no record: the page shows only dashes anyway
    };
    for (const auto& c : cases)
    {
        const auto boxes = LoudnessPage::readouts (figures (c.integrated, c.truePeak), startLit, c.measured, c.target, c.threshold);
        EXPECT_EQ (boxes[LoudnessPage::integrated].red, c.integratedRed) << c.integrated;
        EXPECT_EQ (boxes[LoudnessPage::truePeak].red, c.truePeakRed) << c.truePeak;
        EXPECT_FALSE (boxes[LoudnessPage::momentary].red);
        EXPECT_FALSE (boxes[LoudnessPage::shortTerm].red);
        EXPECT_FALSE (boxes[LoudnessPage::range].red);
    }

    const auto boxes = LoudnessPage::readouts (figures (-14.04, -200.0), startLit, true, -14.0, -0.3);
    EXPECT_EQ (boxes[LoudnessPage::integrated].value, "-14.0");
    EXPECT_TRUE (boxes[LoudnessPage::integrated].large);
    EXPECT_EQ (boxes[LoudnessPage::momentary].value, "-20.0");
    EXPECT_EQ (boxes[LoudnessPage::range].value, "7.3");
    EXPECT_EQ (boxes[LoudnessPage::range].unit, "LU");
    EXPECT_EQ (boxes[LoudnessPage::truePeak].value, dash);
    EXPECT_EQ (boxes[LoudnessPage::truePeak].unit, "dBTP");

    auto noRange = figures (-14.0, -1.0);
    noRange.hasRange = false;
    EXPECT_EQ (LoudnessPage::readouts (noRange, startLit, true, -14.0, -0.3)[LoudnessPage::range].value, dash);

    // No record: every readout a dash, none red.
    for (auto& b : LoudnessPage::readouts ({}, startLit, false, -14.0, -0.3))
    {
        EXPECT_EQ (b.value, dash) << b.label;
        EXPECT_FALSE (b.red) << b.label;
    }
}

TEST (LoudnessPage, MomentaryAndShortTermCannotBothBeSwitchedOff)
{
    using L = LoudnessPage;
    struct Case { std::array<bool, L::numReadouts> before; L::Readout clicked; bool flips; };
    const Case cases[] = {
        { { true, true, false, false, false }, L::momentary, false },    // the only trace left
        { { true, false, true, false, false }, L::shortTerm, false },
        { { true, false, true, false, false }, L::momentary, true },     // lighting MOMENTARY …
        { { true, true, true, false, false }, L::shortTerm, true },      // … then allows SHORT-TERM off
        { { true, true, true, false, false }, L::momentary, true },
        { { true, false, true, false, false }, L::integrated, true },
        { { false, false, true, true, true }, L::truePeak, true },
    };
    for (const auto& c : cases)
    {
        auto flags = c.before;
        EXPECT_EQ (L::toggle (flags, c.clicked), c.flips) << "readout " << c.clicked;
        for (int i = 0; i < L::numReadouts; ++i)
            EXPECT_EQ (flags[(size_t) i], i == c.clicked && c.flips ? ! c.before[(size_t) i] : c.before[(size_t) i]);
    }
}

TEST (LoudnessPage, TakesTheMouseOnlyOverItsOwnControlsAtEveryScale)
{
    LoudnessPage page;
    for (float scale : { 0.75f, 1.0f, 1.5f })
    {
        page.setScale (scale);
        const auto hits = [&] (float x, float y) { return page.hitTest ((int) std::ceil (x * scale), (int) std::ceil (y * scale)); };
        EXPECT_TRUE (hits (100.0f, 150.0f)) << scale;     // chart
        EXPECT_TRUE (hits (700.0f, 312.0f)) << scale;     // scroll bar
        EXPECT_TRUE (hits (750.0f, 310.0f)) << scale;     // zoom-in button
        EXPECT_TRUE (hits (60.0f, 400.0f)) << scale;      // readout row
        EXPECT_FALSE (hits (360.0f, 470.0f)) << scale;    // the speed box placed over the page
        EXPECT_FALSE (hits (760.0f, 400.0f)) << scale;    // the target knob
        EXPECT_FALSE (hits (60.0f, 150.0f)) << scale;     // the scale labels
        EXPECT_FALSE (hits (100.0f, 290.0f)) << scale;    // time labels
    }
}

TEST (LoudnessPage, PressesToggleReadoutsZoomAndAClickOnTheChartSeeks)
{
    const auto record = pagetest::makeRecord();
    LoudnessPage page;
    page.setRecord (pagetest::borrowed (record));
    const float scale = 1.5f;
    page.setScale (scale);
    page.setSize (1290, 780);

    int changed = 0;
    std::vector<std::pair<float, float>> views;
    std::vector<double> seeks;
    page.onChanged = [&] { ++changed; };
    page.onViewChanged = [&] (float s, float z) { views.push_back ({ s, z }); };
    page.onSeek = [&] (double t) { seeks.push_back (t); };

    const auto press = [&] (float x, float y, juce::ModifierKeys mods = {})
    {
        page.mouseDown (pagetest::mouseEvent (page, { x * scale, y * scale }, mods));
    };
    const auto release = [&] (float x, float y) { page.mouseUp (pagetest::mouseEvent (page, { x * scale, y * scale })); };
    const auto drag = [&] (float x, float y) { page.mouseDrag (pagetest::mouseEvent (page, { x * scale, y * scale })); };

    // The RANGE readout lights; the refused MOMENTARY toggle stays quiet.
    press (500.0f, 400.0f);
    release (500.0f, 400.0f);
    EXPECT_TRUE (page.isLit (LoudnessPage::range));
    EXPECT_EQ (changed, 1);
    press (360.0f, 400.0f);    // SHORT-TERM off would leave no trace
    EXPECT_TRUE (page.isLit (LoudnessPage::shortTerm));
    EXPECT_EQ (changed, 1);
    press (220.0f, 400.0f);    // the gap between INTEGRATED and MOMENTARY
    EXPECT_EQ (changed, 1);
    EXPECT_TRUE (views.empty());

    // "+" zooms about the middle, "−" back out, each once per press.
    press (750.0f, 312.0f);
    ASSERT_EQ (views.size(), 1u);
    EXPECT_FLOAT_EQ (views.back().second, 1.6f);
    EXPECT_FLOAT_EQ (views.back().first, 0.5f - 0.5f / 1.6f);
    EXPECT_EQ (changed, 2);
    press (725.0f, 312.0f);
    press (725.0f, 312.0f);    // already whole: dimmed, but the press still reports
    EXPECT_EQ (views.size(), 3u);
    EXPECT_EQ (views.back(), std::make_pair (0.0f, 1.0f));

    // A click on the chart seeks to the moment under it; a drag does not.
    press (430.0f, 200.0f);
    release (430.0f, 200.0f);
    ASSERT_EQ (seeks.size(), 1u);
    EXPECT_DOUBLE_EQ (seeks[0], 90.0);
    press (430.0f, 200.0f);
    drag (436.0f, 200.0f);
    release (436.0f, 200.0f);
    EXPECT_EQ (seeks.size(), 1u);

    // Shift with the wheel zooms about the pointer, also over the readout row; without Shift nothing.
    juce::MouseWheelDetails up {};
    up.deltaY = 0.5f;
    const auto viewsBefore = views.size();
    page.mouseWheelMove (pagetest::mouseEvent (page, { 430.0f * scale, 400.0f * scale }), up);
    EXPECT_EQ (views.size(), viewsBefore);
    page.mouseWheelMove (pagetest::mouseEvent (page, { 430.0f * scale, 400.0f * scale }, juce::ModifierKeys::shiftModifier), up);
    ASSERT_EQ (views.size(), viewsBefore + 1);
    EXPECT_FLOAT_EQ (page.getView().getZoom(), 1.25f);
    juce::MouseWheelDetails sideways {};
    sideways.deltaX = 0.5f;
    page.mouseWheelMove (pagetest::mouseEvent (page, { 430.0f * scale, 150.0f * scale }, juce::ModifierKeys::shiftModifier), sideways);
    EXPECT_FLOAT_EQ (page.getView().getZoom(), 1.0f);

    // A record that failed to measure never seeks.
    auto failed = pagetest::makeRecord();
    failed.measured = false;
    page.setRecord (pagetest::borrowed (failed));
    press (430.0f, 200.0f);
    release (430.0f, 200.0f);
    EXPECT_EQ (seeks.size(), 1u);
}

//==============================================================================
class LoudnessPagePixels : public testing::TestWithParam<float> {};

TEST_P (LoudnessPagePixels, LinesTicksBandAndPlayheadLandWhereTheGeometrySaysStoppedAndPlaying)
{
    using namespace pagecolours;
    const auto scale = GetParam();
    const auto record = pagetest::makeRecord();
    LoudnessPage page;
    page.setRecord (pagetest::borrowed (record));
    page.toggleReadout (LoudnessPage::range);
    page.toggleReadout (LoudnessPage::truePeak);

    const auto image = pagetest::snapshot (page, scale, 520);
    pagetest::save (image, "loudness-stopped-" + juce::String (scale));
    const int tolerance = 6;

    // Target line at trunc(y(-14)) = 144, red at 0.8 over the paper.
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 144, scale), paper.overlaidWith (red.withAlpha (0.8f)), tolerance);
    // A major grid row (-24 at 177) and a minor one (-28 at 190), under the range band's green.
    const auto band = [] (juce::Colour under) { return under.overlaidWith (juce::Colour (0xff6f8f6a).withAlpha (0.14f)); };
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 177, scale), band (juce::Colour (0xffb9c3c9)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 138, scale), juce::Colour (0xffb9c3c9), tolerance);      // -12
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 125, scale), juce::Colour (0xffd9d5cb), tolerance);      // -8
    // The integrated rule: the gated loudness of the whole momentary history.
    const auto integratedY = (int) LoudnessPage::loudnessToY (pagereadings::gatedLoudnessUpTo (record.momentaryHistory, 1800));
    EXPECT_PIXEL_NEAR (image, pixelOf (300, (float) integratedY, scale), paper.overlaidWith (juce::Colour (0xff1f4258).withAlpha (0.85f)), tolerance);
    // The range band: -20 … -26 LUFS, rows 164.3 … 183.9, edged by opaque lines at 164 and 183.
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 170, scale), band (paper), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 164, scale), juce::Colour (0xff6f8f6a), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (120, 183, scale), juce::Colour (0xff6f8f6a), tolerance);
    // Over ticks hang from the chart's top edge at 61.0 s (x 323) and 62.3 s (x 327).
    EXPECT_PIXEL_NEAR (image, pixelOf (323, 116, scale), paper.overlaidWith (red.withAlpha (0.85f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (327, 116, scale), paper.overlaidWith (red.withAlpha (0.85f)), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (325, 116, scale), paper, tolerance);
    // The short-term mean at -23 LUFS (y 174.1) in the steady part.
    EXPECT_LT (image.getPixelAt (pixelOf (150, 174, scale).x, (int) (174.1f * scale)).getBrightness(), 0.8f);
    // Readout strips: opaque when lit, faint when not.
    EXPECT_PIXEL_NEAR (image, pixelOf (60, 384, scale), juce::Colour (0xff1f4258), tolerance);
    EXPECT_PIXEL_NEAR (image, pixelOf (240, 384, scale), readoutBox.overlaidWith (juce::Colour (0xff93b4c8).withAlpha (0.22f)), tolerance);
    // No playhead while stopped.
    EXPECT_PIXEL_NEAR (image, pixelOf (208, 128, scale), paper, tolerance);

    page.setPlayhead (30.0, true);
    const auto playing = pagetest::snapshot (page, scale, 520);
    pagetest::save (playing, "loudness-playing-" + juce::String (scale));
    EXPECT_PIXEL_NEAR (playing, pixelOf (208, 128, scale), gold, 0);          // x = trunc(98 + 664 / 6)
    EXPECT_PIXEL_NEAR (playing, pixelOf (208, 250, scale), gold, 0);
    EXPECT_PIXEL_NEAR (playing, pixelOf (209, 128, scale), paper, tolerance);
}

INSTANTIATE_TEST_SUITE_P (Sizes, LoudnessPagePixels, testing::Values (1.0f, 1.5f),
                          [] (const testing::TestParamInfo<float>& info) { return info.param == 1.0f ? "Medium" : "Large"; });

TEST (LoudnessPage, WithNoRecordShowsTheTargetLineAndDashes)
{
    LoudnessPage page;
    page.setTarget (-23.0);
    const auto image = pagetest::snapshot (page, 1.0f, 520);
    pagetest::save (image, "loudness-empty");
    // -23 LUFS: y = 112 + 170 × 19 / 52 = 174.1.
    EXPECT_PIXEL_NEAR (image, juce::Point<int> (120, 174), pagecolours::paper.overlaidWith (pagecolours::red.withAlpha (0.8f)), 6);
    EXPECT_PIXEL_NEAR (image, juce::Point<int> (120, 144), pagecolours::paper, 6);
}

TEST (LoudnessPage, KeptChartLooksTheSameAsDrawingAfresh)
{
    const auto record = pagetest::makeRecord();
    for (float scale : { 0.75f, 1.0f, 1.5f })
        for (bool everyTrace : { false, true })
        {
            const auto render = [&] (bool keep)
            {
                LoudnessPage page;
                page.setKeepsLayers (keep);
                page.setRecord (pagetest::borrowed (record));
                page.setView (0.25f, 2.5f);
                page.setPlayhead (70.0, true);
                if (everyTrace)
                    for (auto r : { LoudnessPage::momentary, LoudnessPage::range, LoudnessPage::truePeak })
                        page.toggleReadout (r);
                if (keep)
                    pagetest::snapshot (page, scale, 520);
                return pagetest::snapshot (page, scale, 520);
            };
            const auto d = pagetest::compare (render (false), render (true), { { 98, 112, 664, 170 } }, scale);
            EXPECT_LE (d.inside, 3) << "scale " << scale << " at " << d.where.x << ", " << d.where.y;
            EXPECT_LE (d.outline, 48) << "scale " << scale;
        }
}

// Layouts that once left a text or a mark where nobody could see it: the INTEGRATED label of a loud
// file (it went above the chart's top and was cut off) and the playhead at the file's end (it stood
// on the chart's right edge, outside the chart).
TEST (LoudnessPage, TheIntegratedLabelOfALoudFileAndThePlayheadAtTheEndStayInTheChart)
{
    using namespace pagecolours;
    const auto labelPixels = [] (double lufs)
    {
        auto record = pagetest::makeRecord (60.0);
        for (int i = 0; i < record.momentaryHistory.size(); ++i)
        {
            record.momentaryHistory.set (i, i < 3 ? -200.0f : (float) lufs);
            record.shortTermHistory.set (i, -200.0f);      // no trace across the label
        }
        record.truePeakOvers.clear();
        LoudnessPage page;
        page.setRecord (pagetest::borrowed (record));
        const auto image = pagetest::snapshot (page, 1.0f, 520);
        pagetest::save (image, "loudness-integrated-at-" + juce::String (lufs));

        // The label is the integrated blue, bold: count its pixels over the whole chart's left.
        int above = 0, inChart = 0;
        for (int y = 100; y < 282; ++y)
            for (int x = 105; x < 175; ++x)
                if (pagetest::rgbDistance (image.getPixelAt (x, y), juce::Colour (0xff1f4258)) < 90)
                    (y < 112 ? above : inChart) += 1;
        EXPECT_EQ (above, 0) << lufs;
        return inChart;
    };
    const auto quiet = labelPixels (-23.0);
    ASSERT_GT (quiet, 100);
    for (double loud : { -6.0, -5.0, -4.2 })
        EXPECT_GE (labelPixels (loud), quiet) << loud << " LUFS: the label was cut";

    // The marker at the file's very end is drawn in the chart's last column.
    const auto record = pagetest::makeRecord();
    LoudnessPage page;
    page.setRecord (pagetest::borrowed (record));
    page.setPlayhead (record.durationSeconds, true);
    const auto atEnd = pagetest::snapshot (page, 1.0f, 520);
    EXPECT_PIXEL_NEAR (atEnd, juce::Point<int> (761, 250), gold, 0);
}
