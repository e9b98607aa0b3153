#pragma once

#include "panel/PanelLayout.h"
#include "style/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The main panel's own drawing in base units: paper with its grain and light, the captioned
// section panels, the name plate, the value-box captions and the four screw heads.
namespace panelpaint
{
    // The panel's paper colour and its ink (text drawn straight onto the paper).
    inline const juce::Colour paper { 0xffe4e0da };
    inline const juce::Colour ink = palette::ink;
    // Section edges and captions, the name plate, the progress bar.
    inline const juce::Colour steelBlue = palette::peakBlue;

    // Draws the whole panel for a page of `baseSize` into a context already scaled to base units.
    void paintPanel (juce::Graphics&, juce::Point<int> baseSize, const std::vector<panellayout::Caption>& sectionPanels,
                     const std::vector<panellayout::Caption>& boxCaptions);

    void paintSectionPanel (juce::Graphics&, const panellayout::Caption&);
    void paintNamePlate (juce::Graphics&, int width);
    void paintScrewHead (juce::Graphics&, float cx, float cy);
}
