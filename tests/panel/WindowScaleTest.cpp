/*
 * Checks the window sizing arithmetic: a preset scales a page's base size, held to 90 % of the
 * work area with proportions kept and never below 25 %; a panel running off the work area shrinks
 * to end 6 pixels inside it; size menu items map to presets.
 */
#include "panel/FilesPanelPage.h"
#include "panel/LevelsPanelPage.h"
#include "panel/LoudnessPanelPage.h"
#include "panel/WindowScale.h"

#include <gtest/gtest.h>

using namespace windowscale;

namespace
{
    const FilesPanelPage files;
    const LoudnessPanelPage* loudness() { static const LoudnessPanelPage p; return &p; }
    const LevelsPanelPage* levels() { static const LevelsPanelPage p; return &p; }
}

TEST (WindowScale, PresetsOnTheWorkAreas)
{
    const juce::Rectangle<int> wide (0, 0, 1920, 1040), small (0, 0, 1280, 680);
    struct Case { juce::Rectangle<int> area; const PanelPage* page; float preset; int w, h; };
    // Medium keeps the base size, 1000 × 520 for the files page; large on the levels page would be
    // 1290 × 1284, so height is held to 0.9 × 1040 = 936 and width follows, 860 × 936 / 856 ≈ 940.
    const std::vector<Case> cases {
        { wide, &files, mediumPreset, 1000, 520 },
        { wide, loudness(), mediumPreset, 860, 520 },
        { wide, levels(), mediumPreset, 860, 856 },
        { wide, &files, largePreset, 1500, 780 },
        { wide, levels(), largePreset, 940, 936 },      // 0.9 x 1040 / 856
        { wide, &files, smallPreset, 750, 390 },
        { small, levels(), mediumPreset, 615, 612 },    // 0.9 x 680 / 856
        { small, &files, mediumPreset, 1000, 520 },
        { juce::Rectangle<int> (0, 0, 100, 100), levels(), mediumPreset, 215, 214 }, // never below 25 %
    };
    for (const auto& c : cases)
    {
        const auto size = presetSize (c.page->baseSize(), c.preset, c.area, 1.0, 1.0);
        EXPECT_EQ (size, juce::Point<int> (c.w, c.h)) << c.page->title() << " at " << c.preset << " on " << c.area.toString();
    }

    // A display at 200 %: the work area in screen units holds half as many panel pixels.
    EXPECT_EQ (presetSize (files.baseSize(), largePreset, { 0, 0, 1920, 1040 }, 2.0, 2.0),
               juce::Point<int> (864, 449));
    // With no display to measure, the preset alone scales the base size: 860 × 1.5 and 856 × 1.5.
    EXPECT_EQ (presetSizeWithoutDisplay (levels()->baseSize(), largePreset), juce::Point<int> (1290, 1284));
}

TEST (WindowScale, CoordinateFactor)
{
    // Here the ratio 2000 / 1000 is used; with a zero first value the third argument, 1.5, is
    // taken, and the last two cases end at 1.0.
    EXPECT_DOUBLE_EQ (coordinateFactor (2000, 1000, 1.0), 2.0);
    EXPECT_DOUBLE_EQ (coordinateFactor (0, 1000, 1.5), 1.5);
    EXPECT_DOUBLE_EQ (coordinateFactor (0, 0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ (coordinateFactor (1000, 0.5, -2.0), 1.0);
}

TEST (WindowScale, FitStepShrinksToSixPixelsInsideTheWorkArea)
{
    const juce::Rectangle<int> area (0, 0, 1920, 1040);

    // Inside the work area: nothing to do.
    EXPECT_FALSE (fittedSize ({ 1000, 520 }, { 100, 100 }, area, 1.0, 1.0).has_value());

    // Lower part off the work area: ends 6 pixels above its bottom edge, same proportions.
    const auto fitted = fittedSize ({ 860, 856 }, { 100, 400 }, area, 1.0, 1.0);
    ASSERT_TRUE (fitted.has_value());
    // 1040 − 6 − 400 = 634 pixels of height fit, and the width scales by the same factor.
    EXPECT_EQ (fitted->y, 634);
    EXPECT_EQ (fitted->x, juce::roundToInt (860 * (634.0 / 856.0)));

    // Past the right edge.
    const auto right = fittedSize ({ 1000, 520 }, { 1420, 0 }, area, 1.0, 1.0);
    ASSERT_TRUE (right.has_value());
    // 1920 − 6 − 1420 = 494.
    EXPECT_EQ (right->x, 494);

    // Nothing when the panel stands outside the area, and never below 25 %.
    EXPECT_FALSE (fittedSize ({ 1000, 520 }, { 1917, 0 }, area, 1.0, 1.0).has_value());
    // At x 1917 the 6-pixel margin leaves no room; at 1900 the 14 pixels that fit are raised to 25
    // % of 1000 × 520.
    EXPECT_EQ (fittedSize ({ 1000, 520 }, { 1900, 0 }, area, 1.0, 1.0), std::optional<juce::Point<int>> ({ 250, 130 }));
}

TEST (WindowScale, SizeMenu)
{
    EXPECT_EQ (tickedMenuItem (1.0f), 2);
    EXPECT_EQ (tickedMenuItem (0.75f), 1);
    // A size between presets ticks the nearest one, here medium.
    EXPECT_EQ (tickedMenuItem (0.88f), 2);
    EXPECT_EQ (tickedMenuItem (1.12f), 2);
    EXPECT_EQ (tickedMenuItem (1.5f), 3);
    EXPECT_EQ (presetForMenuItem (1), std::optional<float> (0.75f));
    EXPECT_EQ (presetForMenuItem (3), std::optional<float> (1.5f));
    EXPECT_FALSE (presetForMenuItem (0).has_value());
}
