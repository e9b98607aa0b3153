/*
 * Connects the target and threshold controls to the shared MeterSettings in both directions. A
 * knob or an editable value box writes the setting when the user changes it, and refresh copies
 * the settings back to every knob and box. Target and threshold each have two boxes that write the
 * same setting, so refresh keeps each pair showing one value.
 */
#include "panel/MeterControls.h"

#include "panel/PanelStyle.h"
#include "panel/ValueText.h"

MeterControls::MeterControls (MeterSettings& s) : settings (s)
{
    // Each knob's range comes from valuetext, and a double-click sets the knob back to the default
    // value.
    targetKnob.setRange (valuetext::targetKnobMin, valuetext::targetKnobMax, 0.1);
    targetKnob.setDoubleClickReturnValue (true, valuetext::defaultTarget);
    thresholdKnob.setRange (valuetext::thresholdMin, valuetext::thresholdMax, 0.1);
    thresholdKnob.setDoubleClickReturnValue (true, valuetext::defaultThreshold);
    // Neither knob draws its own text box, because the separate labels show and edit the value.
    for (auto* knob : { &targetKnob, &thresholdKnob })
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The knob's value is used as it is: it already lies on the knob's 0.1 grid.
    targetKnob.onValueChange = [this] { settings.setTarget (targetKnob.getValue()); };
    thresholdKnob.onValueChange = [this] { settings.setThreshold (thresholdKnob.getValue()); };

    for (auto* box : { &targetBox, &targetKnobBox, &thresholdBox, &thresholdKnobBox })
    {
        panelstyle::styleValueBox (*box, juce::Justification::centred);
        // One click starts editing, a double-click does not, and a change is kept when the box
        // loses focus.
        box->setEditable (true, false, false);
    }
    // Both boxes of a pair parse their own text and write the same setting.
    for (auto* box : { &targetBox, &targetKnobBox })
        box->onTextChange = [this, box] { settings.setTarget (valuetext::parseTarget (box->getText())); };
    for (auto* box : { &thresholdBox, &thresholdKnobBox })
        box->onTextChange = [this, box] { settings.setThreshold (valuetext::parseThreshold (box->getText())); };

    // The callbacks fire only on user changes, so the controls are filled from the settings once
    // here.
    refresh();
}

void MeterControls::refresh()
{
    // Values are pushed without notification, so showing a value never sets it again.
    const auto onTargetKnob = juce::jlimit (valuetext::targetKnobMin, valuetext::targetKnobMax, settings.getTarget());
    // Only the target knob is clamped to its range. A target outside that range parks the knob at
    // its nearest end while the boxes still show the real value.
    if (targetKnob.getValue() != onTargetKnob)
        targetKnob.setValue (onTargetKnob, juce::dontSendNotification);
    if (thresholdKnob.getValue() != settings.getThreshold())
        thresholdKnob.setValue (settings.getThreshold(), juce::dontSendNotification);

    const auto show = [] (juce::Label& box, const juce::String& text)
    {
        // A box that is being edited keeps the user's typing, and unchanged text is not set again.
        if (! box.isBeingEdited() && box.getText() != text)
            box.setText (text, juce::dontSendNotification);
    };
    const auto target = valuetext::formatTarget (settings.getTarget());
    const auto threshold = valuetext::formatThreshold (settings.getThreshold());
    show (targetBox, target);
    show (targetKnobBox, target);
    show (thresholdBox, threshold);
    show (thresholdKnobBox, threshold);
}
