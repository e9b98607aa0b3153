#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// Comparing and keeping the pictures the tests take of what they draw.
namespace testpictures
{
    // The sum of the red, green and blue differences: for pictures painted over an opaque ground.
    inline int rgbDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
             + std::abs (a.getBlue() - b.getBlue());
    }

    // The same with the alpha difference added, for pictures with see-through parts.
    inline int distance (juce::Colour a, juce::Colour b)
    {
        return rgbDistance (a, b) + std::abs (a.getAlpha() - b.getAlpha());
    }

    // Writes `image` as a PNG at `path` inside the build folder, replacing what was there, for a
    // person to look at. False when it could not be written.
    inline bool saveInBuildFolder (const juce::Image& image, const juce::String& path)
    {
        const auto file = juce::File (TONNIKA_BINARY_DIR).getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
