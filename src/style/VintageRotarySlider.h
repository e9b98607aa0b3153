#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The knob for the loudness target and the true-peak threshold. A press alone never moves
// it: the pointer must travel more than 5 pixels before a drag starts, and then the knob
// turns from where the pointer is, without a jump. A double click returns it to the
// owner's default on release. Its face is drawn by the look-and-feel's drawRotarySlider.
class VintageRotarySlider : public juce::Slider
{
public:
    VintageRotarySlider();

    static constexpr float dragThreshold = 5.0f;        // pixels before a press becomes a drag
    static constexpr int fullRangeDrag = 250;           // pixels for the whole range
    static const float arcStart;                        // 7π/6: about seven o'clock
    static const float arcEnd;                          // 17π/6: about five o'clock

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::Point<float> pressPosition;
    bool pressed = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VintageRotarySlider)
};
