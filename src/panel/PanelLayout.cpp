#include "panel/PanelLayout.h"

namespace panellayout
{
    using R = juce::Rectangle<int>;

    juce::Point<int> baseSize (int page)
    {
        switch (page)
        {
            case loudnessPage: return { 860, 520 };
            case levelsPage:   return { 860, 856 };
            default:           return { 1000, 520 };
        }
    }

    const Spot& Placement::on (int page) const
    {
        return page == loudnessPage ? loudness : page == levelsPage ? levels : files;
    }

    bool Placement::isShownOn (int page) const
    {
        const auto& spot = on (page);
        return spot.has_value() && ! spot->isEmpty();
    }

    void placeChildren (const std::vector<Placement>& placements, int page, float scale,
                        const std::function<juce::Font (float)>& fontFor)
    {
        for (auto& p : placements)
        {
            if (const auto& spot = p.on (page))
                p.child->setBounds (scaled (*spot, scale));
            if (! p.shownElsewhere)
                p.child->setVisible (p.isShownOn (page));
            if (auto* label = dynamic_cast<juce::Label*> (p.child))
                label->setFont (fontFor (p.textHeight * scale));
        }
    }

    std::vector<Caption> sectionPanels (int page)
    {
        switch (page)
        {
            case loudnessPage:
                return { { R (42, 92, 776, 232), "LOUDNESS" },
                         { R (42, 352, 776, 142), "MEASUREMENT" } };
            case levelsPage:
                return { { R (42, 104, 776, 196), "PEAK" },
                         { R (42, 326, 776, 110), "PHASE" },
                         { R (42, 458, 776, 152), "STEREO IMAGE" },
                         { R (42, 634, 776, 86), "MEASUREMENT" },
                         { R (596, 726, 196, 96), "TRUE PEAK THRESHOLD" } };
            default:
                return { { R (42, 66, 916, 386), "FILES" } };
        }
    }

    std::vector<Caption> boxCaptions (int page)
    {
        if (page == loudnessPage || page == levelsPage)
            return {};
        return { { R (462, 470, 60, 14), "TARGET" },
                 { R (644, 470, 116, 14), "TRUE PEAK THRESHOLD" } };
    }

    R scaled (R base, float scale)
    {
        return { juce::roundToInt ((float) base.getX() * scale), juce::roundToInt ((float) base.getY() * scale),
                 juce::roundToInt ((float) base.getWidth() * scale), juce::roundToInt ((float) base.getHeight() * scale) };
    }

    int captionTabWidth (const juce::String& caption)
    {
        return 14 + 7 * caption.length();
    }
}
