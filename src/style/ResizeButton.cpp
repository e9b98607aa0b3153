/*
 * Shows a pointing-hand cursor while hovered, calls onClick on release only when one is set, and
 * paints a filled right triangle.
 */
#include "style/ResizeButton.h"

void ResizeButton::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ResizeButton::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ResizeButton::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void ResizeButton::paint (juce::Graphics& g)
{
    // Fills the bottom-right half, 2 units in from the edges.
    const auto right = (float) juce::jmax (getWidth() - 2, 2);
    const auto bottom = (float) juce::jmax (getHeight() - 2, 2);

    juce::Path triangle;
    triangle.addTriangle (right, 2.0f, right, bottom, 2.0f, bottom);
    g.setColour (juce::Colour (0xff807888));
    g.fillPath (triangle);
}
