#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the report sheet and its charts: dark ink on warm paper.
namespace reportcolours
{
    inline const juce::Colour ink            { 0xff2a2820 };
    inline const juce::Colour paper          { 0xffefebe1 };
    inline const juce::Colour chartPaper     { 0xfff6f3ec };
    inline const juce::Colour edge           { 0xff9a968e };
    inline const juce::Colour gridGrey       { 0xffd9d5cb };
    inline const juce::Colour red            { 0xffb8352a };
    inline const juce::Colour gold           { 0xffd4a862 };
    inline const juce::Colour shortTermBlue  { 0xff3e6e8e };
    inline const juce::Colour integratedBlue { 0xff1f4258 };
    inline const juce::Colour rangeGreen     { 0xff6f8f6a };
    inline const juce::Colour peakBlue       { 0xff4a7a9a };
    inline const juce::Colour buttonGreen    { 0xff4a7a3a };
}
