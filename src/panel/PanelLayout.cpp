/*
 * Applies a page's placements to child components at a UI scale and supplies the scaling and
 * caption-width arithmetic used when painting.
 */
#include "panel/PanelLayout.h"

namespace panellayout
{
    void placeChildren (const std::vector<Placement>& placements, float scale,
                        const std::function<juce::Font (float)>& fontFor)
    {
        for (auto& p : placements)
        {
            // A child without a spot keeps its old bounds. A child shown elsewhere still gets
            // bounds and a font, but its visibility is not changed.
            if (p.spot)
                p.child->setBounds (scaled (*p.spot, scale));
            if (! p.shownElsewhere)
                p.child->setVisible (p.isShown());
            if (auto* label = dynamic_cast<juce::Label*> (p.child))
                label->setFont (fontFor (p.textHeight * scale));
        }
    }

    juce::Rectangle<int> scaled (juce::Rectangle<int> base, float scale)
    {
        // With x 1 and width 1 at scale 1.4, both round to 1, so the right edge lands at 2 rather
        // than 3.
        return { juce::roundToInt ((float) base.getX() * scale), juce::roundToInt ((float) base.getY() * scale),
                 juce::roundToInt ((float) base.getWidth() * scale), juce::roundToInt ((float) base.getHeight() * scale) };
    }

    int captionTabWidth (const juce::String& caption)
    {
        // For example, "Level" (5 characters) gives 14 + 35 = 49.
        return 14 + 7 * caption.length();
    }
}
