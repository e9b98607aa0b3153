/*
 * Applies the panel's colours to JUCE labels and text buttons by setting colour ids and
 * justification only, so calling either again on the same control just sets the same values.
 */
#include "panel/PanelStyle.h"

#include "style/Palette.h"

namespace panelstyle
{
    void styleValueBox (juce::Label& box, juce::Justification justification)
    {
        box.setColour (juce::Label::backgroundColourId, palette::readoutBox);
        box.setColour (juce::Label::outlineColourId, palette::outlineGrey);
        box.setColour (juce::Label::textColourId, palette::cream);
        // The editing colours keep the same dark fill while text is typed, so the gold outline and
        // brighter text are the only signs of editing.
        box.setColour (juce::Label::backgroundWhenEditingColourId, palette::readoutBox);
        box.setColour (juce::Label::outlineWhenEditingColourId, palette::gold);
        box.setColour (juce::Label::textWhenEditingColourId, palette::creamBright);
        box.setJustificationType (justification);
    }

    void styleActionButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, palette::actionGreen);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
}
