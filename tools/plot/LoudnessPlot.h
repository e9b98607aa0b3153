#pragma once

#include "engine/FileMeasurement.h"

#include <juce_graphics/juce_graphics.h>

// tonnika-measure's --plot: a picture of one file's loudness over time, drawn by the report sheet's
// own chart (the Loudness page's "Full report": the short-term trace, the range band, the integrated
// and target lines and the true-peak overs) under a title with the file's name and figures, and its
// colour key below. Drawn in memory: no display is needed.
namespace loudnessplot
{
    constexpr int defaultWidth = 1600, defaultHeight = 600;

    // The picture of a measured record, `width` x `height` pixels.
    juce::Image draw (const FileMeasurement& record, double target, double threshold,
                      int width = defaultWidth, int height = defaultHeight);

    // The same as PNG data.
    juce::MemoryBlock png (const FileMeasurement& record, double target, double threshold,
                           int width = defaultWidth, int height = defaultHeight);

    // Where the chart box lies in a picture of that size, in pixels.
    juce::Rectangle<float> chartArea (int width, int height);
}
