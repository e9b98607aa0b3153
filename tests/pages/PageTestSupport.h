#pragma once

#include "engine/FileMeasurement.h"
#include "support/TestPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// Records made by hand for the page tests, with every figure known, and the helpers that paint a
// page into an image and point at the pixel a design-unit position covers.
namespace pagetest
{
    // A record the test keeps on its stack, handed to a page that shares it: the page holds it
    // without owning it, for no longer than the test's own scope.
    inline SharedMeasurement borrowed (const FileMeasurement& record)
    {
        return SharedMeasurement (std::shared_ptr<void>(), &record);
    }

    // A 3-minute stereo record at 48 kHz: steady programme at -23 LUFS with a loud burst from 60 s
    // to 72 s, left peaks at -12 dBFS (-1 in the burst), right at -14, correlation 0.8 with an
    // out-of-phase stretch from 120 s to 130 s, two true-peak overs of the left channel in the
    // burst (0.5 dBTP at 61.0 s, 1.2 at 62.3 s, counted above -0.3) while the right one stays at
    // -13 dBTP, a range of -26 … -20 LUFS, and a small square of the density picture at its
    // maximum count.
    inline FileMeasurement makeRecord (double seconds = 180.0)
    {
        FileMeasurement r;
        r.path = "/music/generated.wav";
        r.fileName = "generated.wav";
        r.sampleRate = 48000.0;
        r.channelsMeasured = 2;
        r.lengthInSamples = (juce::int64) std::llround (seconds * 48000.0);
        r.durationSeconds = (double) r.lengthInSamples / r.sampleRate;
        r.measured = true;
        r.integratedLufs = -22.0;
        r.loudnessRangeLu = 6.0;
        r.hasLoudnessRange = true;
        r.rangeLowLufs = -26.0;
        r.rangeHighLufs = -20.0;
        r.truePeakLeftDbtp = 1.2;
        r.truePeakRightDbtp = -13.0;
        r.samplePeakMaxDbfs = 0.0;
        r.monoLossLu = 1.2;

        const auto blocks = (int) std::ceil (seconds * 10.0 - 1.0e-9);
        for (int i = 0; i < blocks; ++i)
        {
            const auto t = i * 0.1;
            const auto burst = t >= 60.0 && t < 72.0;
            r.momentaryHistory.add (i < 3 ? -200.0f : burst ? -8.0f : -23.0f);
            r.shortTermHistory.add (i < 29 ? -200.0f : burst ? -10.0f : -23.0f);
            r.samplePeakLeftHistory.add (burst ? (i == 650 ? 0.0f : -1.0f) : -12.0f);
            r.samplePeakRightHistory.add (-14.0f);
            r.truePeakLeftHistory.add (i == 610 ? 0.5f : i == 623 ? 1.2f : burst ? -0.8f : -11.5f);
            r.truePeakRightHistory.add (-13.0f);
            r.correlationHistory.add (t >= 120.0 && t < 130.0 ? -0.5f : 0.8f);
        }
        r.truePeakOvers.add ({ 61.0, 0.5 });
        r.truePeakOvers.add ({ 62.3, 1.2 });
        r.oversThresholdDbtp = -0.3;

        // Rows 100 … 109, columns 150 … 159 at the maximum; the centre cell at a single sample.
        for (int row = 100; row < 110; ++row)
            for (int column = 150; column < 160; ++column)
                r.imageDensity[row * FileMeasurement::imageSize + column] = 5000;
        r.imageDensity[128 * FileMeasurement::imageSize + 128] = 1;
        r.imageDensityMax = 5000;
        return r;
    }

    // Paints a page at `scale` over the panel's paper, as the panel shows it.
    template <typename Page>
    juce::Image snapshot (Page& page, float scale, int baseHeight)
    {
        page.setScale (scale);
        page.setSize (juce::roundToInt (860.0f * scale), juce::roundToInt ((float) baseHeight * scale));
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffe4e0da));
        page.paint (g);
        return image;
    }

    inline void save (const juce::Image& image, const juce::String& name)
    {
        testpictures::saveInBuildFolder (image, "pages-shots/" + name + ".png");
    }

    // The pixel a one-unit mark at design position (x, y) covers completely at `scale`.
    inline juce::Point<int> pixelOf (float x, float y, float scale)
    {
        return { (int) std::ceil (x * scale), (int) std::ceil (y * scale) };
    }

    using testpictures::rgbDistance;

    // The largest difference of any colour channel between two renderings, apart for pixels on the
    // outline of the given areas (design units, at `scale`, shifted by `offset`): where an outline
    // falls between pixels, and at the rounded corners, a kept image is blended as a whole rather
    // than layer by layer.
    struct Difference { int inside = 0, outline = 0; juce::Point<int> where; };

    inline Difference compare (const juce::Image& a, const juce::Image& b, const std::vector<juce::Rectangle<float>>& areas,
                               float scale, juce::Point<int> offset = {})
    {
        const auto onOutline = [&] (int x, int y)
        {
            const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);
            for (auto area : areas)
            {
                const auto outer = (area * scale).translated ((float) offset.x, (float) offset.y);
                if (! pixel.intersects (outer))
                    continue;
                const auto corner = 2.0f * scale + 1.0f;
                const auto nearCorner = (pixel.getX() < outer.getX() + corner || pixel.getRight() > outer.getRight() - corner)
                                     && (pixel.getY() < outer.getY() + corner || pixel.getBottom() > outer.getBottom() - corner);
                if (nearCorner || ! outer.contains (pixel))
                    return true;
            }
            return false;
        };

        Difference d;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto channel = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                                 std::abs (p.getBlue() - q.getBlue()) });
                if (onOutline (x, y))
                    d.outline = std::max (d.outline, channel);
                else if (channel > d.inside)
                {
                    d.inside = channel;
                    d.where = { x, y };
                }
            }
        return d;
    }

    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                        juce::ModifierKeys mods = {}, juce::Point<float> pressAt = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, pressAt, now, 1, false);
    }
}

#define EXPECT_PIXEL_NEAR(image, point, expected, tolerance) \
    do { const auto actual_ = (image).getPixelAt ((point).x, (point).y); \
         EXPECT_LE (pagetest::rgbDistance (actual_, (expected)), (tolerance)) \
             << "at " << (point).x << ", " << (point).y << ": " << actual_.toDisplayString (true) \
             << " instead of " << juce::Colour (expected).toDisplayString (true); } while (false)
