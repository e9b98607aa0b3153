/*
 * Checks that ResizeButton fills the bottom-right half of its bounds as a triangle kept two units
 * in from the edges, paints nothing when too small to hold it, and calls onClick on every mouse
 * release. It also checks that the cursor becomes a hand on entry and returns to normal on exit.
 * Painting is checked pixel by pixel in snapshots and in a fixed 6 x 6 image.
 */
#include "style/ResizeButton.h"
#include "StyleTestSupport.h"

using juce::Colour;

namespace
{
    // The exact colour every pixel inside the triangle must have.
    const Colour triangle (0xff807888);

    // Builds a mouse event at p on c by hand, so the handlers can be called directly without a
    // real mouse.
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, { 9.0f, 9.0f }, now, 1, false);
    }
}

TEST (ResizeButton, FillsTheBottomRightHalfTwoUnitsInFromTheEdges)
{
    ResizeButton button;
    button.setSize (18, 18);
    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    styletest::save (image, "resize-button", 8);

    // Corners (16, 2), (16, 16), (2, 16).
    EXPECT_EQ (image.getPixelAt (14, 14), triangle);
    // Points along the two legs, just inside the corners at (16, 2) and (2, 16).
    EXPECT_EQ (image.getPixelAt (15, 4), triangle);
    EXPECT_EQ (image.getPixelAt (4, 15), triangle);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);         // the top-left half stays clear
    EXPECT_EQ (image.getPixelAt (12, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (17, 10).getAlpha(), 0);       // the two-unit margins
    EXPECT_EQ (image.getPixelAt (10, 17).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 1).getAlpha(), 0);
}

TEST (ResizeButton, TinyButtonDrawsNothingAndDoesNotFail)
{
    // Once the two-unit margins are taken off, sizes up to 4 leave no area for the triangle.
    // Painting into a 6 x 6 image larger than the button also shows nothing spills past it.
    for (int size : { 0, 1, 3, 4 })
    {
        ResizeButton button;
        button.setSize (size, size);
        const auto image = styletest::render (6, 6, {}, [&] (juce::Graphics& g) { button.paint (g); });

        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << size;
    }
}

TEST (ResizeButton, EveryReleaseCallsOnClickAndThePointerBecomesAHand)
{
    ResizeButton button;
    button.setSize (18, 18);

    button.mouseUp (eventAt (button, { 9, 9 }));        // no callback set: nothing happens

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.mouseUp (eventAt (button, { 9, 9 }));
    button.mouseUp (eventAt (button, { -200, 500 }));   // released far away still counts
    EXPECT_EQ (clicks, 2);

    // The cursor follows enter and exit only; releases do not change it.
    button.mouseEnter (eventAt (button, { 9, 9 }));
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    button.mouseExit (eventAt (button, { 30, 30 }));
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor::NormalCursor);
}
