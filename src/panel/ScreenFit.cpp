/*
 * Serves the size presets and the screen fit for a live component by finding its display and
 * measuring how its pixels map to screen coordinates, then handing those numbers to windowscale's
 * arithmetic. Both size calls run displayFor first and fall back when the desktop reports no
 * display.
 */
#include "panel/ScreenFit.h"

#include "panel/WindowScale.h"

namespace screenfit
{
    namespace
    {
        juce::Point<double> coordinateFactors (const juce::Component& c, const juce::Displays::Display& display)
        {
            // Comparing the component's bounds in global coordinates with its own size gives the
            // actual ratio, including any scaling applied above it; e.g. a component 400 wide that
            // spans 600 on screen gives 1.5.
            const auto onScreen = c.localAreaToGlobal (c.getLocalBounds());
            return { windowscale::coordinateFactor (onScreen.getWidth(), c.getWidth(), display.scale),
                     windowscale::coordinateFactor (onScreen.getHeight(), c.getHeight(), display.scale) };
        }
    }

    const juce::Displays::Display* displayFor (const juce::Component& c)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto bounds = c.getScreenBounds();
        const juce::Displays::Display* best = nullptr;
        int bestArea = 0;
        for (auto& d : displays.displays)
        {
            const auto overlap = d.totalArea.getIntersection (bounds);
            // Only a strictly larger overlap wins, so of equal overlaps the first listed display
            // is kept, and a component off every display leaves best null and falls back to the
            // primary one.
            if (overlap.getWidth() * overlap.getHeight() > bestArea)
            {
                bestArea = overlap.getWidth() * overlap.getHeight();
                best = &d;
            }
        }
        return best != nullptr ? best : displays.getPrimaryDisplay();
    }

    juce::Point<int> presetSize (const juce::Component& c, juce::Point<int> base, float preset)
    {
        const auto* display = displayFor (c);
        if (display == nullptr)
            return windowscale::presetSizeWithoutDisplay (base, preset);

        const auto f = coordinateFactors (c, *display);
        return windowscale::presetSize (base, preset, display->userArea, f.x, f.y);
    }

    std::optional<juce::Point<int>> fittedSize (const juce::Component& c)
    {
        const auto* display = displayFor (c);
        if (display == nullptr)
            return std::nullopt;

        const auto f = coordinateFactors (c, *display);
        return windowscale::fittedSize ({ c.getWidth(), c.getHeight() }, c.getScreenPosition(), display->userArea, f.x, f.y);
    }
}
