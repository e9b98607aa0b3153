#include "pages/StereoImageScope.h"

#include "PageTestSupport.h"

#include <gtest/gtest.h>

TEST (StereoImageScope, DensityAlphaIsLogarithmicWithAFloorPerMode)
{
    struct Case { juce::uint32 count, max; bool playing; float alpha; };
    const Case cases[] = {
        { 5000, 5000, false, 1.0f },
        { 5000, 5000, true, 0.1f },
        { 1, 1000000, false, 0.06f },     // log10 2 / log10 1000001 = 0.05: the floor
        { 1, 1000000, true, 0.02f },
        { 999, 999999, false, 0.5f },     // log10 1000 / log10 1000000
        { 999, 999999, true, 0.05f },
        { 1, 1, false, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (StereoImageScope::densityAlpha (c.count, c.max, c.playing), c.alpha, 1.0e-6f)
            << c.count << " of " << c.max << (c.playing ? " playing" : " stopped");

    // The floors are what a colour takes: 15 and 5 of 255.
    EXPECT_EQ (juce::Colour (0xff4a7a9a).withAlpha (StereoImageScope::densityAlpha (1, 1000000, false)).getAlpha(), 15);
    EXPECT_EQ (juce::Colour (0xff4a7a9a).withAlpha (StereoImageScope::densityAlpha (1, 1000000, true)).getAlpha(), 5);
}

TEST (StereoImageScope, SamplesMapSideAcrossAndMidUp)
{
    struct Case { float l, r; juce::Point<float> at; };
    const Case cases[] = {
        { 0.0f, 0.0f, { 194.0f, 530.0f } },
        { 1.0f, 1.0f, { 194.0f, 470.0f } },       // mono at full scale: the top, where "M" stands
        { 1.0f, 0.0f, { 164.0f, 500.0f } },       // left only: the diagonal from (164, 500) …
        { -1.0f, 0.0f, { 224.0f, 560.0f } },      // … to (224, 560)
        { 0.0f, 1.0f, { 224.0f, 500.0f } },       // right only: the other diagonal
        { 0.5f, -0.5f, { 164.0f, 530.0f } },      // inverse channels: the flat horizontal line
    };
    for (const auto& c : cases)
        EXPECT_EQ (StereoImageScope::pointFor (c.l, c.r), c.at) << c.l << ", " << c.r;
}

TEST (StereoImageScope, OverlayKeepsBothChannelsOrNothing)
{
    StereoImageScope scope;
    const float l[] { 0.1f, 0.2f, 0.3f }, r[] { -0.1f, -0.2f, -0.3f };
    scope.setOverlay (l, r, 3);
    EXPECT_EQ (scope.getOverlayCount(), 3);
    EXPECT_TRUE (scope.isPlaying (true));
    EXPECT_FALSE (scope.isPlaying (false));

    scope.setOverlay (l, nullptr, 3);
    EXPECT_EQ (scope.getOverlayCount(), 0);
    EXPECT_FALSE (scope.isPlaying (true));
    scope.setOverlay (l, r, 0);
    EXPECT_EQ (scope.getOverlayCount(), 0);
}

TEST (StereoImageScope, KeptPictureLooksTheSameAsDrawingEveryCell)
{
    // Every cell that audio within full scale can reach (|side| + |mid| <= 1: a diamond touching
    // the square's edges) filled, in steps of brightness, so overlaps and floors all show.
    FileMeasurement record;
    record.measured = true;
    juce::Random random (5);
    for (int i = 0; i < FileMeasurement::imageCells; ++i)
    {
        const auto row = i / FileMeasurement::imageSize, column = i % FileMeasurement::imageSize;
        if (std::abs (row - 128) + std::abs (column - 128) > 128)
            continue;
        const auto d = std::hypot (row - 120.0, column - 135.0);
        record.imageDensity[i] = (juce::uint32) (1.0e5 * std::exp (-d / 15.0)) + 1 + (juce::uint32) random.nextInt (3);
        record.imageDensityMax = std::max (record.imageDensityMax, record.imageDensity[i]);
    }

    for (float scale : { 0.75f, 1.0f, 1.5f, 2.0f })
        for (bool playing : { false, true })
        {
            const auto render = [&] (bool keep, juce::Point<int> offset)
            {
                StereoImageScope scope;
                KeptTexts texts;
                scope.setRecord (pagetest::borrowed (record));
                scope.setKeepsPicture (keep);
                texts.setKeeping (keep);
                juce::Image image (juce::Image::ARGB, (int) (300 * scale) + 4, (int) (620 * scale) + 4, true, juce::SoftwareImageType());
                for (int paints = keep ? 2 : 1; --paints >= 0;)    // a second paint uses the kept picture
                {
                    juce::Graphics g (image);
                    g.fillAll (juce::Colour (0xffe4e0da));
                    g.setOrigin (offset);
                    scope.paint (g, scale, playing, false, texts);
                }
                return image;
            };

            // Also where the page does not start on the image's first pixel.
            for (auto offset : { juce::Point<int> {}, juce::Point<int> { 3, 1 } })
            {
                const auto plain = render (false, offset), kept = render (true, offset);
                const auto d = pagetest::compare (plain, kept, { StereoImageScope::square }, scale, offset);
                EXPECT_LE (d.inside, 3) << "scale " << scale << (playing ? " playing" : " stopped") << " at " << d.where.x << ", " << d.where.y;
                EXPECT_LE (d.outline, 48) << "scale " << scale << (playing ? " playing" : " stopped");
            }
        }
}
