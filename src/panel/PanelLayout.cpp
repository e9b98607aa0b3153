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

    std::vector<Placement> placements (int page)
    {
        const bool files = page != loudnessPage && page != levelsPage;

        std::vector<Placement> p {
            { Child::creditLabel,  R (26, 10, 220, 36) },
            { Child::pageSelector, files ? R (818, 16, 104, 24) : R (678, 16, 104, 24) },
            { Child::helpButton,   files ? R (924, 16, 46, 24) : R (784, 16, 46, 24) },
        };

        auto add = [&p] (Child c, R r) { p.push_back ({ c, r }); };

        if (files)
        {
            add (Child::loadButton,     R (54, 80, 74, 22));
            add (Child::removeButton,   R (136, 80, 74, 22));
            add (Child::clearAllButton, R (218, 80, 74, 22));
            add (Child::reportKindBox,  R (722, 80, 132, 22));
            add (Child::reportButton,   R (862, 80, 84, 22));
            add (Child::fileTable,      R (54, 112, 892, 326));
            add (Child::statusLabel,    R (54, 468, 220, 22));
            add (Child::progressBar,    R (282, 470, 130, 18));
            add (Child::targetBox,      R (530, 468, 92, 22));
            add (Child::thresholdBox,   R (768, 468, 92, 22));
            return p;
        }

        // The file name and the transport sit in the same place on both analysis pages.
        add (Child::fileNameLabel, R (42, 52, 268, 22));
        add (Child::rewindButton,  R (538, 52, 26, 22));
        add (Child::stopButton,    R (568, 52, 26, 22));
        add (Child::playButton,    R (598, 52, 26, 22));

        if (page == loudnessPage)
        {
            add (Child::loudnessPage,   R (0, 0, 860, 520));
            add (Child::targetKnob,     R (749, 382, 40, 40));
            add (Child::targetKnobBox,  R (732, 428, 74, 15));
            add (Child::printOutButton, R (54, 464, 94, 20));
            add (Child::reportKindBox,  R (156, 464, 132, 20));
            add (Child::speedBox,       R (352, 464, 68, 20));
        }
        else
        {
            add (Child::levelsPage,       R (0, 0, 860, 856));
            add (Child::printOutButton,   R (42, 744, 94, 20));
            add (Child::reportKindBox,    R (144, 744, 124, 20));
            add (Child::speedBox,         R (328, 744, 68, 20));
            add (Child::thresholdKnob,    R (674, 740, 40, 40));
            add (Child::thresholdKnobBox, R (657, 788, 74, 15));
            add (Child::targetKnob,       R());
            add (Child::targetKnobBox,    R());
        }
        return p;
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
