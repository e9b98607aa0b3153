#include "panel/FilesPanelPage.h"
#include "panel/LevelsPanelPage.h"
#include "panel/LoudnessPanelPage.h"
#include "panel/PanelPainter.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintPage (const PanelPage& page)
    {
        const auto size = page.baseSize();
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics g (image);
        panelpaint::paintPanel (g, size, page.sectionPanels(), page.boxCaptions());
        return image;
    }

    bool isPanelEdge (juce::Colour c) { return c.getBlue() > c.getRed() + 8; } // the blue edge over grey
}

// The caption tab sits centred on the panel's top edge and hides the edge behind it.
TEST (PanelPainter, CaptionTabHidesTheEdge)
{
    FilesPanelPage files;
    LoudnessPanelPage loudness;
    LevelsPanelPage levels;
    for (const PanelPage* page : { (PanelPage*) &files, (PanelPage*) &loudness, (PanelPage*) &levels })
    {
        const auto image = paintPage (*page);
        for (auto& panel : page->sectionPanels())
        {
            const auto t = panellayout::captionTabWidth (panel.text);
            const auto tx = panel.bounds.getX() + panel.bounds.getWidth() / 2 - t / 2;
            const auto edgeY = panel.bounds.getY();
            EXPECT_TRUE (isPanelEdge (image.getPixelAt (tx - 8, edgeY))) << panel.text;
            EXPECT_FALSE (isPanelEdge (image.getPixelAt (tx + 1, edgeY))) << panel.text;
            EXPECT_FALSE (isPanelEdge (image.getPixelAt (tx + t - 2, edgeY))) << panel.text;
            EXPECT_TRUE (isPanelEdge (image.getPixelAt (tx + t + 8, edgeY))) << panel.text;
        }
    }
}

TEST (PanelPainter, SameAtEveryPaintWithScrewsInTheCorners)
{
    LevelsPanelPage levels;
    const auto a = paintPage (levels), b = paintPage (levels);
    for (int y = 0; y < a.getHeight(); y += 7)
        for (int x = 0; x < a.getWidth(); x += 5)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;

    // The screw slot is dark against the light paper in every corner.
    for (auto [x, y] : { std::pair { 16, 16 }, { 844, 16 }, { 16, 840 }, { 844, 840 } })
        EXPECT_LT (a.getPixelAt (x, y).getBrightness(), 0.45f) << x << "," << y;
    EXPECT_GT (a.getPixelAt (30, 30).getBrightness(), 0.8f);

    // The name plate's gold initial sits left of the centre, at the baseline's height.
    int gold = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 300; x < 430; ++x)
            if (const auto c = a.getPixelAt (x, y); c.getRed() > 190 && c.getBlue() < 130)
                ++gold;
    EXPECT_GT (gold, 30);
}
