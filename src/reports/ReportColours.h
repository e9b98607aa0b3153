/*
 * The colours of the report sheet and its charts. Most are taken from the shared palette, so the
 * sheet and the screen use the same shade for the same meaning. Only chartPaper and edge are set
 * here directly.
 */
#pragma once

#include "style/Palette.h"

#include <juce_graphics/juce_graphics.h>

// The colours of the report sheet and its charts: dark ink on warm paper.
namespace reportcolours
{
    inline const juce::Colour ink            = palette::ink;
    inline const juce::Colour paper          = palette::chartPaper;
    // This is set here, unlike paper, which takes palette::chartPaper. Code that asks for
    // chartPaper and code that asks for paper can therefore get different colours.
    inline const juce::Colour chartPaper     { 0xfff6f3ec };
    inline const juce::Colour edge           { 0xff9a968e };
    inline const juce::Colour gridGrey       = palette::gridGrey;
    inline const juce::Colour red            = palette::warningRed;
    inline const juce::Colour gold           = palette::gold;
    inline const juce::Colour shortTermBlue  = palette::shortTermBlue;
    inline const juce::Colour integratedBlue = palette::integratedBlue;
    inline const juce::Colour rangeGreen     = palette::rangeGreen;
    inline const juce::Colour peakBlue       = palette::peakBlue;
    inline const juce::Colour buttonGreen    = palette::actionGreen;
}
