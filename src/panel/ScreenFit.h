#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Where the panel stands on the desktop, for the size presets and the screen fit: which display
// it is on and how its pixels convert to that display's coordinates. The arithmetic itself is
// windowscale's; this only asks the desktop.
namespace screenfit
{
    // The display that shares the most area with the component on the screen, else the main one;
    // null when the desktop has none.
    const juce::Displays::Display* displayFor (const juce::Component&);

    // The size the component takes for a page of base size `base` at `preset`, on its display.
    juce::Point<int> presetSize (const juce::Component&, juce::Point<int> base, float preset);

    // The smaller size that keeps the component, where it stands, inside its display's work area;
    // nothing when it fits already or there is no display.
    std::optional<juce::Point<int>> fittedSize (const juce::Component&);
}
