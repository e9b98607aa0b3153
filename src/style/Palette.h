#pragma once

#include <juce_graphics/juce_graphics.h>

// The application's named colours, shared by the panel, the pages, the sign-up window
// and the look-and-feel.
namespace palette
{
    inline const juce::Colour windowBackground { 0xff2a2a2a };
    inline const juce::Colour fieldBackground  { 0xff3a3a3a };
    inline const juce::Colour menuBackground   { 0xff363636 };
    inline const juce::Colour cream            { 0xffc8c0a8 };
    inline const juce::Colour creamBright      { 0xffe8e0c8 };
    inline const juce::Colour mutedText        { 0xff8a8878 };
    inline const juce::Colour gold             { 0xffd4a862 };
    inline const juce::Colour brass            { 0xff9a7842 };
    inline const juce::Colour buttonGreen      { 0xff3d5c42 };
    inline const juce::Colour okGreen          { 0xff5a8a62 };
    inline const juce::Colour errorRed         { 0xffc73232 };
    inline const juce::Colour tickGreen        { 0xff7fae86 };
    inline const juce::Colour outlineGrey      { 0xff555555 };
    inline const juce::Colour nearBlack        { 0xff1a1a1a };
    inline const juce::Colour plate            { 0xffd8d4cc };

    // Ink and paper of the charts, the report sheet and the panel's own lettering.
    inline const juce::Colour ink              { 0xff2a2820 };
    inline const juce::Colour chartPaper       { 0xffefebe1 };
    inline const juce::Colour gridGrey         { 0xffd9d5cb };
    inline const juce::Colour readoutBox       { 0xff2d2d2d };
    // What breaks a delivery rule, wherever it is shown.
    inline const juce::Colour warningRed       { 0xffb8352a };
    // The action buttons (LOAD, REPORT, PRINT OUT, PNG, ...).
    inline const juce::Colour actionGreen      { 0xff4a7a3a };
    // The measurement's own colours, the same on the pages and in the reports.
    inline const juce::Colour peakBlue         { 0xff4a7a9a };
    inline const juce::Colour shortTermBlue    { 0xff3e6e8e };
    inline const juce::Colour integratedBlue   { 0xff1f4258 };
    inline const juce::Colour rangeGreen       { 0xff6f8f6a };
}
