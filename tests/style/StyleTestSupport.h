#pragma once

#include "support/TestPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Drawing helpers for the style tests: render into an image, save it for a person to look
// at (build/style-shots), and compare pixels with a tolerance for anti-aliasing.
namespace styletest
{
    inline juce::Image render (int w, int h, juce::Colour background,
                               const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);

        if (! background.isTransparent())
            g.fillAll (background);

        draw (g);
        return image;
    }

    inline juce::Image scaled (const juce::Image& image, int factor)
    {
        return image.rescaled (image.getWidth() * factor, image.getHeight() * factor,
                               juce::Graphics::lowResamplingQuality);
    }

    inline void save (const juce::Image& image, const juce::String& name, int zoom = 4)
    {
        testpictures::saveInBuildFolder (zoom > 1 ? scaled (image, zoom) : image, "style-shots/" + name + ".png");
    }

    using testpictures::distance;

    // The colour a fill of `over` at its own alpha gives on an opaque `under`.
    inline juce::Colour over (juce::Colour under, juce::Colour top)
    {
        return under.overlaidWith (top);
    }
}

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance) \
    EXPECT_LE (styletest::distance ((actual), (expected)), (tolerance)) \
        << "actual " << (actual).toDisplayString (true) << ", expected " << (expected).toDisplayString (true)
