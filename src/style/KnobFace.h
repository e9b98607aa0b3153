#pragma once

#include <juce_graphics/juce_graphics.h>

// The knob's face: a knurled bezel, a brushed body, a cap with a cream pointer, a scale of
// twelve ticks and a cross-head screw in the hub. The geometry is public so the sizes can
// be checked without drawing. Angles run clockwise from straight up.
struct KnobFace
{
    // bounds: the knob's area; position: the value's proportion of the range (0 … 1, clamped);
    // startAngle, endAngle: the rotary arc in radians.
    KnobFace (juce::Rectangle<int> bounds, float position, float startAngle, float endAngle);

    juce::Point<float> pointAt (float radius, float angleRadians) const;
    juce::Point<float> pointerTip() const;
    float pointerLength() const;

    // The angle of scale tick i (0 … 11) and whether it is one of the long ones.
    float tickAngle (int i) const;
    static bool isMajorTick (int i);

    void draw (juce::Graphics&) const;

    static constexpr int numTicks = 12;

    float startAngle, endAngle;
    float cx, cy;       // centre
    float r;            // the body's edge; the bezel reaches r + 1.5
    float r2, r3, rc;   // body, cap and hub radii
    float angle;        // the pointer's angle
};
