#include "panel/PanelLayout.h"
#include "panel/SerialNumber.h"

#include <gtest/gtest.h>

using namespace panellayout;

namespace
{
    std::optional<juce::Rectangle<int>> find (int page, Child c)
    {
        for (auto& p : placements (page))
            if (p.child == c)
                return p.bounds;
        return std::nullopt;
    }
}

TEST (PanelLayout, EveryPlacementLiesInsideItsPage)
{
    for (int page : { filesPage, loudnessPage, levelsPage })
    {
        const auto size = baseSize (page);
        const juce::Rectangle<int> pageArea (0, 0, size.x, size.y);
        for (auto& p : placements (page))
            EXPECT_TRUE (pageArea.contains (p.bounds)) << page << " " << p.bounds.toString();
        for (auto& s : sectionPanels (page))
            EXPECT_TRUE (pageArea.contains (s.bounds)) << page << " " << s.text;
    }
}

TEST (PanelLayout, HeaderMovesWithThePageWidth)
{
    EXPECT_EQ (find (filesPage, Child::pageSelector), juce::Rectangle<int> (818, 16, 104, 24));
    EXPECT_EQ (find (levelsPage, Child::helpButton), juce::Rectangle<int> (784, 16, 46, 24));
    // The Files page places neither knob; Levels parks the target knob at nothing.
    EXPECT_FALSE (find (filesPage, Child::targetKnob).has_value());
    EXPECT_EQ (find (levelsPage, Child::targetKnob), juce::Rectangle<int>());
    EXPECT_FALSE (find (loudnessPage, Child::thresholdKnob).has_value());
    EXPECT_EQ (find (loudnessPage, Child::playButton), juce::Rectangle<int> (598, 52, 26, 22));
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
