#pragma once

#include "reports/ReportSnapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The chart box of a report about one file and the colour key under it. The drawers paint in
// sheet units into a graphics context the sheet has already scaled, from the snapshot's page,
// kind, target, threshold and chart record; they draw nothing without a chart record.
namespace reportcharts
{
    struct KeyItem
    {
        juce::Colour colour;
        bool tick = false;      // a short upright tick; otherwise a flat bar
        juce::String text;
    };

    // The key entries of the snapshot's page and kind; none without a chart record.
    std::vector<KeyItem> keyItems (const ReportSnapshot&);

    // Loudness over time: short-term trace, range band, integrated and target lines, overs.
    void drawLoudnessChart (juce::Graphics&, juce::Rectangle<float> box, const ReportSnapshot&);

    // Two lanes (L above R) of sample-peak bars with the threshold line and the overs.
    void drawPeakChart (juce::Graphics&, juce::Rectangle<float> box, const ReportSnapshot&);

    // The whole file's stereo-image density, centred in the box.
    void drawImageChart (juce::Graphics&, juce::Rectangle<float> box, const ReportSnapshot&);

    // The drawer of the snapshot's page and kind.
    void drawChart (juce::Graphics&, juce::Rectangle<float> box, const ReportSnapshot&);

    // The chart as the sheet shows it: on its own paper with a thin frame.
    void drawChartBox (juce::Graphics&, juce::Rectangle<float> box, const ReportSnapshot&);

    // The key items in two columns of `area`'s width, 12 units a row, from its top left; returns the
    // height they took.
    float drawKey (juce::Graphics&, juce::Rectangle<float> area, const ReportSnapshot&);
}
