#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// How the children of the main panel are placed on each page, in base units (UI scale 1),
// and the captioned section panels the panel draws behind them.
namespace panellayout
{
    enum Page
    {
        filesPage = 0,
        loudnessPage = 1,
        levelsPage = 2
    };

    // One child's place on each page, in base units. A child is shown on exactly the pages that
    // give it a place with room in it. Without a place on a page it is hidden there and keeps its
    // last bounds; a place with no room (0, 0, 0, 0) parks it there, hidden.
    using Spot = std::optional<juce::Rectangle<int>>;

    struct Placement
    {
        juce::Component* child;
        Spot files, loudness, levels;
        float textHeight = 11.0f;           // a label's font height at UI scale 1
        bool shownElsewhere = false;        // its visibility is decided by whoever owns it, not by the page

        const Spot& on (int page) const;
        bool isShownOn (int page) const;
    };

    // Places each child for `page` at `scale`: bounds, visibility, and a label's font height.
    // `fontFor` makes the font of a given height.
    void placeChildren (const std::vector<Placement>&, int page, float scale,
                        const std::function<juce::Font (float height)>& fontFor);

    struct Caption
    {
        juce::Rectangle<int> bounds;
        juce::String text;
    };

    // The page's size at UI scale 1: Files 1000 x 520, Loudness 860 x 520, Levels 860 x 856.
    juce::Point<int> baseSize (int page);

    // The section panels of `page` (rectangle and caption).
    std::vector<Caption> sectionPanels (int page);

    // The captions the panel itself writes beside the value boxes on `page` (Files only).
    std::vector<Caption> boxCaptions (int page);

    // A base-unit rectangle at `scale`, each of x, y, width and height rounded on its own.
    juce::Rectangle<int> scaled (juce::Rectangle<int> base, float scale);

    // The width of a section caption's tab for `caption`.
    int captionTabWidth (const juce::String& caption);
}
