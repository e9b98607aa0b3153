/*
 * Pure size arithmetic for the presets, the screen fit and the size menu, with no desktop calls;
 * the screen code passes in the user area and the coordinate factors it measured, and lengths are
 * divided by those factors to turn screen space into panel pixels before comparing.
 */
#include "panel/WindowScale.h"

namespace windowscale
{
    double coordinateFactor (double screenLength, double panelLength, double displayScale)
    {
        auto f = (screenLength >= 1.0 && panelLength >= 1.0) ? screenLength / panelLength
                                                              : (displayScale > 0.0 ? displayScale : 1.0);
        // The last check keeps the factor positive, since the size functions divide by it.
        return f > 0.0 ? f : 1.0;
    }

    juce::Point<int> presetSizeWithoutDisplay (juce::Point<int> base, float preset)
    {
        return { juce::roundToInt (base.x * (double) preset), juce::roundToInt (base.y * (double) preset) };
    }

    juce::Point<int> presetSize (juce::Point<int> base, float preset,
                                 juce::Rectangle<int> userArea, double fx, double fy)
    {
        const auto sw = userArea.getWidth() / fx * 0.9 / base.x;
        const auto sh = userArea.getHeight() / fy * 0.9 / base.y;
        // E.g. base 800x600 at 1.5 in a 1280x720 area with factors of 1: sw is 1.44 and sh 1.08,
        // so s is 1.08 and the size is 864x648.
        const auto s = juce::jmax (0.25, juce::jmin ((double) preset, sw, sh));
        return { juce::roundToInt (base.x * s), juce::roundToInt (base.y * s) };
    }

    std::optional<juce::Point<int>> fittedSize (juce::Point<int> panelSize, juce::Point<int> panelTopLeft,
                                                juce::Rectangle<int> userArea, double fx, double fy)
    {
        if (panelSize.x <= 0 || panelSize.y <= 0)
            return std::nullopt;

        const auto aw = (userArea.getRight() - panelTopLeft.x) / fx - 6.0;
        const auto ah = (userArea.getBottom() - panelTopLeft.y) / fy - 6.0;
        if (aw <= 0.0 || ah <= 0.0)
            return std::nullopt;

        // E.g. a 1000x800 panel at (0,0) in an area 806 wide and 1000 high: aw is 800 and ah 994,
        // so f is 0.8 and the size 800x640; a factor of 0.999 or more counts as already fitting,
        // so near-identical sizes are not applied.
        const auto f = juce::jmax (0.25, juce::jmin (1.0, aw / panelSize.x, ah / panelSize.y));
        if (f >= 0.999)
            return std::nullopt;

        return juce::Point<int> { juce::roundToInt (panelSize.x * f), juce::roundToInt (panelSize.y * f) };
    }

    int tickedMenuItem (float requestedScale)
    {
        if (requestedScale < 0.88f) return 1;
        if (requestedScale <= 1.12f) return 2;
        return 3;
    }

    std::optional<float> presetForMenuItem (int itemId)
    {
        switch (itemId)
        {
            case 1: return smallPreset;
            case 2: return mediumPreset;
            case 3: return largePreset;
            default: return std::nullopt;
        }
    }
}
