#pragma once

#include "settings/MeterSettings.h"
#include "style/VintageRotarySlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The target and threshold as the window lets the user set them: the Files page's two value boxes,
// the Loudness page's target knob and the Levels page's threshold knob, each with its box. They set
// the settings and show them; the panel places them. Message thread only.
class MeterControls
{
public:
    explicit MeterControls (MeterSettings&);

    // Shows the settings' values on every knob and box; a box being edited keeps what is typed.
    void refresh();

    VintageRotarySlider targetKnob, thresholdKnob;
    juce::Label targetKnobBox, thresholdKnobBox;
    juce::Label targetBox, thresholdBox;

private:
    MeterSettings& settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterControls)
};
