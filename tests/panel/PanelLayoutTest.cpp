#include "panel/PanelLayout.h"
#include "panel/SerialNumber.h"

#include <gtest/gtest.h>

using namespace panellayout;

// The rules of one placement row, on plain children: placed with room shows, no place hides and
// keeps the last bounds, a place with no room parks and hides, and a child shown by its owner
// keeps whatever visibility it has.
TEST (PanelLayout, PlacingChildrenDecidesBoundsVisibilityAndLabelFonts)
{
    using R = juce::Rectangle<int>;
    juce::Label label;
    juce::Component onLevelsOnly, parked, ownedBar;
    ownedBar.setVisible (true);
    // Each child's place on three pages, and the placements of one page.
    struct Row { juce::Component* child; Spot spots[3]; float textHeight = 11.0f; bool shownElsewhere = false; };
    const std::vector<Row> table {
        { &label,        { R (10, 10, 100, 20), R (20, 20, 100, 20), R (30, 30, 100, 20) }, 9.0f },
        { &onLevelsOnly, { std::nullopt,        std::nullopt,        R (40, 40, 10, 10) } },
        { &parked,       { std::nullopt,        R (50, 50, 10, 10),  R() } },
        { &ownedBar,     { R (60, 60, 10, 10),  std::nullopt,        std::nullopt }, 11.0f, true },
    };
    const auto onPage = [&] (int page)
    {
        std::vector<Placement> placements;
        for (auto& row : table)
            placements.push_back ({ row.child, row.spots[page], row.textHeight, row.shownElsewhere });
        return placements;
    };
    const int filesPage = 0, loudnessPage = 1, levelsPage = 2;
    const auto font = [] (float h) { return juce::Font (juce::FontOptions (h)); };

    placeChildren (onPage (levelsPage), 1.0f, font);
    EXPECT_EQ (label.getBounds(), R (30, 30, 100, 20));
    EXPECT_TRUE (label.isVisible());
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 9.0f);
    EXPECT_TRUE (onLevelsOnly.isVisible());
    EXPECT_EQ (parked.getBounds(), R());
    EXPECT_FALSE (parked.isVisible());
    EXPECT_TRUE (ownedBar.isVisible());

    placeChildren (onPage (loudnessPage), 1.5f, font);
    EXPECT_EQ (label.getBounds(), R (30, 30, 150, 30));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.5f);
    EXPECT_FALSE (onLevelsOnly.isVisible());
    EXPECT_EQ (onLevelsOnly.getBounds(), R (40, 40, 10, 10));   // the last bounds stay
    EXPECT_EQ (parked.getBounds(), R (75, 75, 15, 15));
    EXPECT_TRUE (parked.isVisible());
    EXPECT_TRUE (ownedBar.isVisible());
    EXPECT_EQ (ownedBar.getBounds(), R());                      // never placed yet

    ownedBar.setVisible (false);
    placeChildren (onPage (filesPage), 1.0f, font);
    EXPECT_FALSE (ownedBar.isVisible());
    EXPECT_EQ (ownedBar.getBounds(), R (60, 60, 10, 10));
}

TEST (PanelLayout, ScalingRoundsEachFieldOnItsOwn)
{
    EXPECT_EQ (scaled ({ 54, 112, 892, 326 }, 1.5f), juce::Rectangle<int> (81, 168, 1338, 489));
    EXPECT_EQ (scaled ({ 749, 380, 40, 40 }, 0.75f), juce::Rectangle<int> (562, 285, 30, 30));
    EXPECT_EQ (captionTabWidth ("FILES"), 49);
}

TEST (SerialNumber, FourGroupsOfFourHexDigits)
{
    juce::Random seeded (7);
    const auto a = makeSerialNumber (seeded);
    EXPECT_EQ (a.length(), 19);
    const auto groups = juce::StringArray::fromTokens (a, "-", {});
    ASSERT_EQ (groups.size(), 4);
    for (auto& g : groups)
    {
        EXPECT_EQ (g.length(), 4);
        EXPECT_TRUE (g.containsOnly ("0123456789ABCDEF")) << g;
    }

    juce::Random other (8);
    EXPECT_NE (makeSerialNumber (other), a);
}
