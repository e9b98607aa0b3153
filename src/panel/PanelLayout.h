#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// How the children of the main panel are placed on a page, in base units (UI scale 1), and the
// captioned section panels the panel draws behind them.
namespace panellayout
{
    // One child's place on a page, in base units. A child is shown on exactly the pages that give
    // it a place with room in it. Without a place on a page it is hidden there and keeps its last
    // bounds; a place with no room (0, 0, 0, 0) parks it there, hidden.
    using Spot = std::optional<juce::Rectangle<int>>;

    struct Placement
    {
        juce::Component* child;
        Spot spot;
        float textHeight = 11.0f;           // a label's font height at UI scale 1
        bool shownElsewhere = false;        // its visibility is decided by whoever owns it, not by the page

        bool isShown() const { return spot.has_value() && ! spot->isEmpty(); }
    };

    // Places each child at `scale`: bounds, visibility, and a label's font height. `fontFor` makes
    // the font of a given height.
    void placeChildren (const std::vector<Placement>&, float scale,
                        const std::function<juce::Font (float height)>& fontFor);

    struct Caption
    {
        juce::Rectangle<int> bounds;
        juce::String text;
    };

    // A base-unit rectangle at `scale`, each of x, y, width and height rounded on its own.
    juce::Rectangle<int> scaled (juce::Rectangle<int> base, float scale);

    // The width of a section caption's tab for `caption`.
    int captionTabWidth (const juce::String& caption);
}
