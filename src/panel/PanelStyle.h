#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How the panel's own controls look, beyond the look-and-feel: the dark value boxes and the green
// action buttons.
namespace panelstyle
{
    void styleValueBox (juce::Label&, juce::Justification);
    void styleActionButton (juce::TextButton&);
}
