#pragma once

#include <juce_graphics/juce_graphics.h>

// One readout under a page's plots, described afresh on every paint: where it stands, what it
// says and how it is drawn.
struct ReadoutBox
{
    float x = 0.0f, width = 0.0f;
    juce::String label, value, unit;
    juce::Colour colour;
    bool lit = false;
    bool large = false;     // the larger bold value
    bool red = false;       // drawn as a warning
};
