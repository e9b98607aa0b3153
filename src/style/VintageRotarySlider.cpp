#include "style/VintageRotarySlider.h"

#include "style/Palette.h"

const float VintageRotarySlider::arcStart = 7.0f * juce::MathConstants<float>::pi / 6.0f;
const float VintageRotarySlider::arcEnd = 17.0f * juce::MathConstants<float>::pi / 6.0f;

VintageRotarySlider::VintageRotarySlider()
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setMouseDragSensitivity (fullRangeDrag);
    setRotaryParameters (arcStart, arcEnd, true);
    setTextBoxStyle (TextBoxBelow, false, 72, 16);
    setColour (textBoxOutlineColourId, palette::outlineGrey);
    setColour (textBoxTextColourId, palette::cream);
    setColour (textBoxBackgroundColourId, palette::readoutBox);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
}

void VintageRotarySlider::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // The framework's press handling waits until the pointer has really moved.
    pressPosition = e.position;
    pressed = true;
    dragging = false;
}

void VintageRotarySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (pressed)
    {
        if (e.position.getDistanceFrom (pressPosition) <= dragThreshold)
            return;

        // Starting the framework's drag here makes it measure from the current point. With
        // Alt alone held it returns the knob to its default instead and ignores the rest.
        pressed = false;
        dragging = true;
        Slider::mouseDown (e);
        return;
    }

    if (dragging)
        Slider::mouseDrag (e);
}

void VintageRotarySlider::mouseUp (const juce::MouseEvent& e)
{
    const auto wasPressed = pressed;
    const auto wasDragging = dragging;
    pressed = false;
    dragging = false;

    if (! isEnabled())
        return;

    const auto modified = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();

    if (wasPressed && ! modified)
    {
        // Like the framework's own double click: only to a default inside the range.
        const auto returnValue = getDoubleClickReturnValue();

        if (e.getNumberOfClicks() >= 2 && isDoubleClickReturnEnabled()
             && getMinimum() <= returnValue && returnValue <= getMaximum())
        {
            const ScopedDragNotification notification (*this);
            setValue (returnValue, juce::sendNotificationSync);
        }

        return;
    }

    if (wasDragging)
        Slider::mouseUp (e);
}

void VintageRotarySlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Double clicks are taken on release, in mouseUp.
}
