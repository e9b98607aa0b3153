#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The size arithmetic of the Small / Medium / Large presets and of the screen fit.
// Lengths in the user area are in screen coordinates; fx and fy convert panel pixels to them.
namespace windowscale
{
    constexpr float smallPreset = 0.75f;
    constexpr float mediumPreset = 1.0f;
    constexpr float largePreset = 1.5f;

    // The factor from panel to screen coordinates along one axis: the measured ratio when both
    // lengths are at least 1, otherwise the display's scale (1 when that is not positive).
    double coordinateFactor (double screenLength, double panelLength, double displayScale);

    // The panel size for a page of base size `base` at `preset`: the preset, reduced when the page
    // would take more than 90 % of the user area in either direction, never below 25 %.
    juce::Point<int> presetSize (juce::Point<int> base, float preset,
                                 juce::Rectangle<int> userArea, double fx, double fy);

    // The size without any display: the preset as chosen.
    juce::Point<int> presetSizeWithoutDisplay (juce::Point<int> base, float preset);

    // The size that keeps a panel of `panelSize` whose top-left corner stands at `panelTopLeft`
    // (screen coordinates) 6 pixels inside the user area's right and bottom edges, keeping its
    // proportions; nothing when it already fits or cannot be fitted.
    std::optional<juce::Point<int>> fittedSize (juce::Point<int> panelSize, juce::Point<int> panelTopLeft,
                                                juce::Rectangle<int> userArea, double fx, double fy);

    // Which size-menu item (1 Small, 2 Medium, 3 Large) is ticked for `requestedScale`.
    int tickedMenuItem (float requestedScale);

    // The preset chosen with a size-menu item; nothing for a dismissed menu.
    std::optional<float> presetForMenuItem (int itemId);
}
