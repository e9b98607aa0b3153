#pragma once

#include "style/Palette.h"

#include <juce_graphics/juce_graphics.h>

// The colours both analysis pages draw with: the chart paper and its ink, the warning red, the
// frames and the dark readout boxes.
namespace pagecolours
{
    inline const juce::Colour paper = palette::chartPaper;
    inline const juce::Colour ink = palette::ink;
    inline const juce::Colour red = palette::warningRed;
    inline const juce::Colour frame     { 0xff6e6a62 };
    inline const juce::Colour readoutBox = palette::readoutBox;
    inline const juce::Colour readoutText = palette::cream;
    inline const juce::Colour readoutRedText { 0xffe06a5e };
    inline const juce::Colour plainBorder = palette::outlineGrey;
    inline const juce::Colour gold = palette::gold;
    inline const juce::Colour peakBlue = palette::peakBlue;
}
