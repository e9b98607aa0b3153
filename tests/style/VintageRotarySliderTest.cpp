/*
 * Tests VintageRotarySlider's fixed setup, its own mouse rules for dragging, double clicks and alt
 * clicks, and the KnobFace geometry and drawing that VintageLookAndFeel uses for it. Mouse tests
 * build a TargetKnob with a -30 … -6 range starting at -20, feed it synthetic press, drag and
 * release events through the slider's handlers, and count the value and drag callbacks. KnobFace
 * tests check the radii, the pointer's sweep and the tick angles for given bounds, then compare
 * its drawing with what the look-and-feel and the slider itself paint.
 */
#include "style/KnobFace.h"
#include "style/Palette.h"
#include "style/VintageLookAndFeel.h"
#include "style/VintageRotarySlider.h"
#include "StyleTestSupport.h"

#include <cmath>
#include <optional>

using juce::Colour;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // A target knob as the panel sets it up: -30 … -6 in steps of 0.1, default -14.
    struct TargetKnob
    {
        // Starts at -20 rather than at the -14 double-click value, so a return to the default
        // shows as a change; removing the text box lets the face fill the whole 80 × 80 bounds.
        TargetKnob()
        {
            knob.setRange (-30.0, -6.0, 0.1);
            knob.setValue (-20.0, juce::dontSendNotification);
            knob.setDoubleClickReturnValue (true, -14.0);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob.setBounds (0, 0, 80, 80);
            knob.onValueChange = [this] { ++valueChanges; };
            knob.onDragStart = [this] { ++dragStarts; };
            knob.onDragEnd = [this] { ++dragEnds; };
        }

        // Builds an event from the main mouse source with the knob as both event component and
        // originator; the press position is taken from pressAt, so pressAt must be set before a
        // press event is built.
        juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods, int clicks, bool dragged)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &knob, &knob, now, pressAt, now, clicks, dragged);
        }

        VintageRotarySlider knob;
        juce::Point<float> pressAt;
        // Counters bumped by the knob's callbacks and checked against each case's expectations.
        int valueChanges = 0, dragStarts = 0, dragEnds = 0;
    };

    enum class Action { press, drag, release };

    struct Step
    {
        Action action;
        float x, y;
        juce::ModifierKeys mods = {};
        int clicks = 1;
        // When set, the value the knob must hold right after this step.
        std::optional<double> valueAfter = std::nullopt;
    };

    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
}

//==============================================================================
TEST (VintageRotarySlider, IsSetUpAsTheKnob)
{
    VintageRotarySlider knob;

    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // 250 pixels of drag cover the whole range.
    EXPECT_EQ (knob.getMouseDragSensitivity(), 250);

    const auto arc = knob.getRotaryParameters();
    // Start 7π/6 and end 17π/6 radians, clockwise from straight up: a 5π/3, or 300°, sweep.
    EXPECT_FLOAT_EQ (arc.startAngleRadians, 3.6651914f);
    EXPECT_FLOAT_EQ (arc.endAngleRadians, 8.9011801f);
    EXPECT_TRUE (arc.stopAtEnd);

    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.getTextBoxHeight(), 16);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId), palette::outlineGrey);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId), palette::cream);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxBackgroundColourId), Colour (0xff2d2d2d));

    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    // A fresh knob returns to 0.0 on double click; TargetKnob replaces that with -14.
    EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.0);
}

//==============================================================================
struct KnobMouseCase
{
    const char* name;
    std::vector<Step> steps;
    // Number of onValueChange calls over the whole case; a double-click return or an alt drag
    // counts once.
    double finalValue;
    int valueChanges;
};

class KnobMouse : public testing::TestWithParam<KnobMouseCase> {};

// Example, upAndRightBothTurnIt: (40, 34) is 6 pixels from the press, so the drag starts there
// without moving the value; 25 pixels up give 25 × 24 / 250 = 2.4, so -17.6, then 25 right give
// -15.2, and the move to (40, 84) is 25 left and 75 down, −100 pixels, so -24.8; in
// fourPixelsDoNotMoveIt, (37, 44) is exactly 5 pixels away and still does not start a drag.
TEST_P (KnobMouse, FollowsThePressDragAndReleaseRules)
{
    const auto& c = GetParam();
    TargetKnob t;

    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        const auto& s = c.steps[i];
        const juce::Point<float> at (s.x, s.y);
        // Press and drag carry the left-button flag; the release passes only the case's modifiers
        // and counts as dragged whenever it ends away from the press point.
        const auto buttons = s.mods.withFlags (juce::ModifierKeys::leftButtonModifier);

        switch (s.action)
        {
            case Action::press:
                t.pressAt = at;
                t.knob.mouseDown (t.event (at, buttons, s.clicks, false));
                break;
            case Action::drag:
                t.knob.mouseDrag (t.event (at, buttons, s.clicks, true));
                break;
            case Action::release:
                t.knob.mouseUp (t.event (at, s.mods, s.clicks, at != t.pressAt));
                break;
        }

        // Intermediate checks catch a value that ends right but jumped on the way.
        if (s.valueAfter)
        {
            EXPECT_NEAR (t.knob.getValue(), *s.valueAfter, 1.0e-9) << "after step " << i;
        }
    }

    EXPECT_NEAR (t.knob.getValue(), c.finalValue, 1.0e-9);
    EXPECT_EQ (t.valueChanges, c.valueChanges);
    EXPECT_EQ (t.dragStarts, t.dragEnds) << "every drag notification that starts also ends";
}

// The knob is 80 × 80; a drag of 250 pixels covers the 24 dB range, so 25 pixels move it 2.4.
INSTANTIATE_TEST_SUITE_P (Cases, KnobMouse, testing::Values (
    KnobMouseCase { "clickChangesNothing",
                    { { Action::press, 40, 40 }, { Action::release, 40, 40 } }, -20.0, 0 },
    KnobMouseCase { "doubleClickReturnsToDefault",
                    { { Action::press, 40, 40 }, { Action::release, 40, 40, {}, 1, -20.0 },
                      { Action::press, 40, 40, {}, 2, -20.0 }, { Action::release, 40, 40, {}, 2 } }, -14.0, 1 },
    KnobMouseCase { "fourPixelsDoNotMoveIt",
                    { { Action::press, 40, 40 }, { Action::drag, 44, 40, {}, 1, -20.0 },
                      { Action::drag, 37, 44, {}, 1, -20.0 }, { Action::release, 44, 40 } }, -20.0, 0 },
    KnobMouseCase { "startsPastFivePixelsWithoutAJump",
                    { { Action::press, 40, 40 }, { Action::drag, 46, 40, {}, 1, -20.0 },
                      { Action::drag, 71, 40, {}, 1, -17.6 }, { Action::release, 71, 40 } }, -17.6, 1 },
    KnobMouseCase { "upAndRightBothTurnIt",
                    { { Action::press, 40, 40 }, { Action::drag, 40, 34, {}, 1, -20.0 },
                      { Action::drag, 40, 9, {}, 1, -17.6 }, { Action::drag, 65, 9, {}, 1, -15.2 },
                      { Action::drag, 40, 84, {}, 1, -24.8 }, { Action::release, 40, 84 } }, -24.8, 3 },
    KnobMouseCase { "dragStopsAtTheEnd",
                    { { Action::press, 40, 40 }, { Action::drag, 46, 40 }, { Action::drag, 400, 40, {}, 1, -6.0 },
                      { Action::release, 400, 40 } }, -6.0, 1 },
    KnobMouseCase { "dragEndingInADoubleClickIsStillADrag",
                    { { Action::press, 40, 40, {}, 2 }, { Action::drag, 46, 40, {}, 2 },
                      { Action::drag, 71, 40, {}, 2 }, { Action::release, 71, 40, {}, 2 } }, -17.6, 1 },
    KnobMouseCase { "altClickChangesNothing",
                    { { Action::press, 40, 40, alt }, { Action::drag, 44, 43, alt, 1, -20.0 },
                      { Action::release, 44, 43, alt } }, -20.0, 0 },
    KnobMouseCase { "altDragReturnsToDefaultAndStaysThere",
                    { { Action::press, 40, 40, alt }, { Action::drag, 46, 40, alt, 1, -14.0 },
                      { Action::drag, 90, 10, alt, 1, -14.0 }, { Action::release, 90, 10, alt } }, -14.0, 1 },
    KnobMouseCase { "modifiedDoubleClicksChangeNothing",
                    { { Action::press, 40, 40, shift, 2 }, { Action::release, 40, 40, shift, 2 },
                      { Action::press, 40, 40, ctrl, 2 },  { Action::release, 40, 40, ctrl, 2 },
                      { Action::press, 40, 40, alt, 2 },   { Action::release, 40, 40, alt, 2 } }, -20.0, 0 }),
    [] (const testing::TestParamInfo<KnobMouseCase>& info) { return std::string (info.param.name); });

// Through a real double click the knob must fire drag start, one value change and drag end, and
// only on release.
TEST (VintageRotarySlider, DoubleClickNotifiesOnceInsideADragNotification)
{
    TargetKnob t;
    std::vector<juce::String> order;
    t.knob.onDragStart = [&] { order.push_back ("start"); };
    t.knob.onValueChange = [&] { order.push_back ("value " + juce::String (t.knob.getValue(), 1)); };
    t.knob.onDragEnd = [&] { order.push_back ("end"); };

    t.pressAt = { 40, 40 };
    t.knob.mouseDown (t.event (t.pressAt, juce::ModifierKeys::leftButtonModifier, 2, false));
    t.knob.mouseDoubleClick (t.event (t.pressAt, juce::ModifierKeys::leftButtonModifier, 2, false));
    EXPECT_TRUE (order.empty()) << "the framework's own double click stays off";

    // The return to -14 happens here, on release, wrapped in a single start and end pair.
    t.knob.mouseUp (t.event (t.pressAt, {}, 2, false));
    EXPECT_EQ (order, (std::vector<juce::String> { "start", "value -14.0", "end" }));
}

TEST (VintageRotarySlider, DoubleClickDoesNothingWhenReturnIsOffOrOutsideTheRange)
{
    // Return disabled, or a return value of 0.0 that lies outside -30 … -6: a double click must
    // leave -20 alone.
    for (auto [enabled, returnValue] : { std::pair { false, -14.0 }, { true, 0.0 } })
    {
        TargetKnob t;
        t.knob.setDoubleClickReturnValue (enabled, returnValue);
        t.pressAt = { 40, 40 };
        t.knob.mouseDown (t.event (t.pressAt, juce::ModifierKeys::leftButtonModifier, 2, false));
        t.knob.mouseUp (t.event (t.pressAt, {}, 2, false));
        EXPECT_EQ (t.knob.getValue(), -20.0);
        EXPECT_EQ (t.valueChanges, 0);
    }
}

// Disabling either the knob itself or its parent must block press, drag and double click alike.
TEST (VintageRotarySlider, IgnoresTheMouseWhileItOrItsParentIsDisabled)
{
    for (bool disableParent : { false, true })
    {
        juce::Component parent;
        TargetKnob t;
        parent.addAndMakeVisible (t.knob);
        (disableParent ? static_cast<juce::Component&> (parent) : t.knob).setEnabled (false);

        t.pressAt = { 40, 40 };
        t.knob.mouseDown (t.event (t.pressAt, juce::ModifierKeys::leftButtonModifier, 1, false));
        t.knob.mouseDrag (t.event ({ 90, 40 }, juce::ModifierKeys::leftButtonModifier, 1, true));
        t.knob.mouseUp (t.event ({ 90, 40 }, {}, 1, true));
        t.knob.mouseDown (t.event (t.pressAt, juce::ModifierKeys::leftButtonModifier, 2, false));
        t.knob.mouseUp (t.event (t.pressAt, {}, 2, false));

        EXPECT_EQ (t.knob.getValue(), -20.0);
        EXPECT_EQ (t.valueChanges, 0);

        // Enabled again, a drag that began while disabled does not carry over.
        (disableParent ? static_cast<juce::Component&> (parent) : t.knob).setEnabled (true);
        t.knob.mouseDrag (t.event ({ 120, 40 }, juce::ModifierKeys::leftButtonModifier, 1, true));
        EXPECT_EQ (t.knob.getValue(), -20.0);
        parent.removeChildComponent (&t.knob);
    }
}

//==============================================================================
TEST (KnobFace, SizesFollowTheKnobsPixelBounds)
{
    // Expected centre, outer radius r, inner radius r3 and pointer length for given bounds.
    struct Case { juce::Rectangle<int> bounds; float cx, cy, r, r3, pointer; };
    // In the first four cases the values fit r = half the shorter side − 11, r3 = r − 5 and
    // pointer = r3 − 3, each floored at zero: 80 gives 29, 24 and 21, while 30 gives 4, then −1
    // clamped to 0, then 0.
    const Case cases[] = {
        { { 0, 0, 40, 40 },    20.0f, 20.0f,  9.0f,  4.0f,  1.0f },
        { { 0, 0, 80, 80 },    40.0f, 40.0f, 29.0f, 24.0f, 21.0f },
        { { 10, 20, 100, 60 }, 60.0f, 50.0f, 19.0f, 14.0f, 11.0f },    // the shorter side decides
        { { 0, 0, 30, 30 },    15.0f, 15.0f,  4.0f,  0.0f,  0.0f },    // the Small preset: no negative radii
        { { 0, 0, 8, 8 },       6.0f,  6.0f,  0.0f,  0.0f,  0.0f },
    };

    for (const auto& c : cases)
    {
        const KnobFace face (c.bounds, 0.5f, VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd);
        EXPECT_FLOAT_EQ (face.cx, c.cx);
        EXPECT_FLOAT_EQ (face.cy, c.cy);
        EXPECT_FLOAT_EQ (face.r, c.r);
        EXPECT_FLOAT_EQ (face.r3, c.r3);
        EXPECT_FLOAT_EQ (face.pointerLength(), c.pointer);
        // The tip must lie exactly one pointer length from the centre.
        EXPECT_NEAR (face.pointerTip().getDistanceFrom ({ face.cx, face.cy }), c.pointer, 1.0e-4f);
    }
}

TEST (KnobFace, PointerSweepsThreeHundredDegreesThroughTheTop)
{
    const juce::Rectangle<int> bounds (0, 0, 80, 80);
    // Builds a face at position p in an 80 × 80 box, where the pointer is 21 long.
    auto tip = [&] (float p) { return KnobFace (bounds, p, VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd).pointerTip(); };

    // Minimum: down-left (seven o'clock); maximum: down-right (five o'clock); middle: straight up.
    EXPECT_NEAR (tip (0.0f).x, 40.0f - 10.5f, 1.0e-3f);
    // At p = 0 the angle is 7π/6 clockwise from up, so the tip sits 21 sin (π/6) = 10.5 left of
    // the centre and 21 cos (π/6) ≈ 18.2 below it.
    EXPECT_NEAR (tip (0.0f).y, 40.0f + 21.0f * std::cos (pi / 6.0f), 1.0e-3f);
    EXPECT_NEAR (tip (1.0f).x, 40.0f + 10.5f, 1.0e-3f);
    EXPECT_NEAR (tip (1.0f).y, tip (0.0f).y, 1.0e-3f);
    EXPECT_NEAR (tip (0.5f).x, 40.0f, 1.0e-3f);
    EXPECT_NEAR (tip (0.5f).y, 40.0f - 21.0f, 1.0e-3f);

    // Positions outside 0 … 1 stop at the ends.
    EXPECT_EQ (tip (-0.5f), tip (0.0f));
    EXPECT_EQ (tip (1.5f), tip (1.0f));

    const KnobFace face (bounds, 0.0f, VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd);
    // Tick i sits at arcStart + i × (arcEnd − arcStart) / 11, so ticks 0 and 11 fall on the arc's
    // ends and neighbouring ticks are 300° / 11 apart.
    EXPECT_FLOAT_EQ (face.tickAngle (0), VintageRotarySlider::arcStart);
    EXPECT_FLOAT_EQ (face.tickAngle (11), VintageRotarySlider::arcEnd);
    EXPECT_LT (face.tickAngle (10), VintageRotarySlider::arcEnd);
    EXPECT_NEAR (VintageRotarySlider::arcEnd - face.tickAngle (10), 5.0f * pi / 3.0f / 11.0f, 1.0e-5f);

    for (int i = 0; i < KnobFace::numTicks; ++i)
        EXPECT_EQ (KnobFace::isMajorTick (i), i == 0 || i == 5 || i == 10 || i == 11) << i;
}

TEST (KnobFace, DrawsThePointerAndTheScaleWhereTheGeometrySays)
{
    VintageLookAndFeel lf;
    juce::Slider dummy;
    const auto background = palette::windowBackground;
    // A cream literal, the pointer colour the drawing is compared with.
    const Colour cream (0xfff0ead6);

    for (float p : { 0.0f, 1.0f })
    {
        const auto image = styletest::render (80, 80, background, [&] (juce::Graphics& g)
        {
            lf.drawRotarySlider (g, 0, 0, 80, 80, p, VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd, dummy);
        });

        const KnobFace face ({ 0, 0, 80, 80 }, p, VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd);
        const auto tip = face.pointerTip();
        // The tip mirrored across the vertical centre line lands where the pointer is not: at p =
        // 0 the tip is at seven o'clock and the mirror at five, so that pixel must be far from
        // cream.
        const juce::Point<float> mirrored (2.0f * face.cx - tip.x, tip.y);

        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) tip.x, (int) tip.y), cream, 12) << "p = " << p;
        EXPECT_GT (styletest::distance (image.getPixelAt ((int) mirrored.x, (int) mirrored.y), cream), 200) << "p = " << p;

        // Between r + 5 and r + 7 only the major ticks reach; tick colour over the background.
        const auto major = face.pointAt (face.r + 6.0f, face.tickAngle (5));
        const auto minor = face.pointAt (face.r + 6.0f, face.tickAngle (4));
        EXPECT_COLOUR_NEAR (image.getPixelAt (juce::roundToInt (major.x - 0.5f), juce::roundToInt (major.y - 0.5f)),
                            background.overlaidWith (Colour (0xff9a9888).withAlpha (0.85f)), 60);
        // The minor tick at index 4 must not reach that radius, leaving the background untouched.
        EXPECT_EQ (image.getPixelAt (juce::roundToInt (minor.x - 0.5f), juce::roundToInt (minor.y - 0.5f)), background);

        // Nothing is drawn in the corners.
        EXPECT_EQ (image.getPixelAt (1, 1), background);
        EXPECT_EQ (image.getPixelAt (78, 1), background);
    }
}

TEST (VintageRotarySlider, DrawsItsFaceThroughTheLookAndFeelInItsOwnBounds)
{
    VintageLookAndFeel lf;
    TargetKnob t;
    t.knob.setLookAndFeel (&lf);
    t.knob.setValue (-14.0, juce::dontSendNotification);

    // The knob paints itself through the look-and-feel; with no text box this must match KnobFace
    // drawn directly in the same 80 × 80 bounds at the same position.
    const auto shot = t.knob.createComponentSnapshot (t.knob.getLocalBounds());
    const auto expected = styletest::render (80, 80, {}, [&] (juce::Graphics& g)
    {
        // For the -30 … -6 range, -14 lies 16 / 24 ≈ 0.667 of the way along.
        KnobFace ({ 0, 0, 80, 80 }, (float) t.knob.valueToProportionOfLength (-14.0),
                  VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd).draw (g);
    });

    int differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            differing += styletest::distance (shot.getPixelAt (x, y), expected.getPixelAt (x, y)) > 4 ? 1 : 0;

    // Every pixel must match within distance 4.
    EXPECT_EQ (differing, 0);
    t.knob.setLookAndFeel (nullptr);

    // A sheet of knobs at the panel's sizes (Small, Medium, Large, and larger) for a person to look at.
    juce::Image sheet (juce::Image::ARGB, 4 * 130, 3 * 130, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (palette::plate);
        g.setColour (palette::windowBackground);
        g.fillRect (0, 130, 4 * 130, 130);
        const int sizes[] = { 30, 40, 60, 120 };

        // The rows hold positions 0, 0.5 and 1; each knob is centred in its 130-pixel cell, the
        // middle row on windowBackground and the others on plate.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                KnobFace ({ col * 130 + (130 - sizes[col]) / 2, row * 130 + (130 - sizes[col]) / 2, sizes[col], sizes[col] },
                          0.5f * (float) row, VintageRotarySlider::arcStart, VintageRotarySlider::arcEnd).draw (g);
    }
    styletest::save (sheet, "knobs", 2);
}
