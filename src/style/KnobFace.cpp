/*
 * Computes a knob's geometry once, in the constructor, and paints the face from it in layers. The
 * bounds lose 6 units on each side, the centre sits in the middle of what is left, and the radii
 * shrink from the smaller side and stop at zero. pointAt turns a radius and a clockwise angle into
 * screen coordinates, and the ticks, the pointer and every radial line are placed with it. draw
 * paints shadow, bezel, body, cap, scale, pointer and hub in that order, each over the last.
 */
#include "style/KnobFace.h"

#include <cmath>

using juce::Colour;
using juce::ColourGradient;

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
    {
        g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    }
}

KnobFace::KnobFace (juce::Rectangle<int> bounds, float position, float startAngleIn, float endAngleIn)
    : startAngle (startAngleIn), endAngle (endAngleIn)
{
    // For 60 by 40 bounds: bw is 48 and bh is 28, the centre is 30 and 20 in from the top-left, r
    // = 14 - 5 = 9, r2 = 7, r3 = 4 and rc = 0.96.
    const auto bw = (float) juce::jmax (bounds.getWidth() - 12, 0);
    const auto bh = (float) juce::jmax (bounds.getHeight() - 12, 0);

    cx = (float) bounds.getX() + 6.0f + bw / 2.0f;
    cy = (float) bounds.getY() + 6.0f + bh / 2.0f;

    // Below about 32 pixels the inner radii would go negative and turn the pointer round to
    // face the wrong way; they stop at zero instead.
    r = juce::jmax (juce::jmin (bw, bh) / 2.0f - 5.0f, 0.0f);
    r2 = juce::jmax (r - 2.0f, 0.0f);
    r3 = juce::jmax (r - 5.0f, 0.0f);
    rc = 0.24f * r3;
    // Out-of-range positions clamp to an end; position 0.5 on an arc from -2.5 to 2.5 radians
    // gives angle 0, straight up.
    angle = startAngle + juce::jlimit (0.0f, 1.0f, position) * (endAngle - startAngle);
}

juce::Point<float> KnobFace::pointAt (float radius, float angleRadians) const
{
    // Screen y grows downward, so angle 0 gives a point above the centre and pi/2 gives one to its
    // right.
    return { cx + radius * std::sin (angleRadians), cy - radius * std::cos (angleRadians) };
}

float KnobFace::pointerLength() const
{
    // The pointer stops 3 units inside the cap's edge and has no length when r3 is 3 or less.
    return juce::jmax (r3 - 3.0f, 0.0f);
}

juce::Point<float> KnobFace::pointerTip() const
{
    return pointAt (pointerLength(), angle);
}

float KnobFace::tickAngle (int i) const
{
    // Dividing by numTicks - 1 puts tick 0 on startAngle and tick 11 on endAngle, with eleven
    // equal gaps between them.
    return startAngle + (float) i / (float) (numTicks - 1) * (endAngle - startAngle);
}

bool KnobFace::isMajorTick (int i)
{
    return i == 0 || i == 5 || i == 10 || i == 11;
}

void KnobFace::draw (juce::Graphics& g) const
{
    // A is the bezel's outer radius; the knurling spans from r - 0.5 out to A.
    const auto A = r + 1.5f;
    const juce::Point<float> centre (cx, cy);

    // Soft shadow, falling down and to the left.
    for (int n = 4; n >= 0; --n)
    {
        // n runs from 4 down to 0: the widest ellipse, e = 6.3, gets alpha 0.04 and is painted
        // first, and the narrowest, e = 1.5, gets 0.2 and is painted last, so the stacked shadow
        // darkens toward the knob.
        const auto e = 1.2f * (float) n + 1.5f;
        g.setColour (juce::Colours::black.withAlpha (0.04f * (float) (5 - n)));
        g.fillEllipse (cx - r - 0.4f * e, cy - r + 0.6f * e, 2.0f * (r + e), 2.0f * (r + e));
    }

    // Bezel with knurling.
    g.setGradientFill (ColourGradient (Colour (0xff585858), cx, cy - A, Colour (0xff222222), cx, cy + A, false));
    fillCircle (g, cx, cy, A);

    for (int i = 0; i < 64; ++i)
    {
        const auto a = (float) i * twoPi / 64.0f;
        g.setColour (Colour (i % 2 == 0 ? 0xcc5a5a5au : 0xcc2e2e2eu));
        g.drawLine ({ pointAt (r - 0.5f, a), pointAt (A, a) }, 0.8f);
    }

    // Body with a brushed finish.
    if (r2 > 0.0f)
    {
        g.setGradientFill (ColourGradient (Colour (0xff5c5c5c), cx, cy - r2, Colour (0xff2a2a2a), cx, cy + 1.1f * r2, false));
        fillCircle (g, cx, cy, r2);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x05));

        for (int i = 0; i < 36; ++i)
        {
            const auto a = (float) i * twoPi / 36.0f;
            g.drawLine ({ pointAt (0.15f * r2, a), pointAt (0.92f * r2, a) }, 0.5f);
        }
    }

    // Cap, with a glint that drifts a little as the knob turns and a shade low on the right.
    if (r3 > 0.0f)
    {
        g.setGradientFill (ColourGradient (Colour (0xff4e4e4e), cx - 0.2f * r3, cy - 0.8f * r3,
                                           Colour (0xff303030), cx + 0.2f * r3, cy + r3, false));
        fillCircle (g, cx, cy, r3);
        g.setColour (Colour (0x991c1c1c));
        g.drawEllipse (cx - r3, cy - r3, 2.0f * r3, 2.0f * r3, 0.8f);

        // phi follows the pointer at 0.15 of its rate, so a turn of 4 radians moves the glint's
        // centre 0.6 radians along a small ellipse.
        const auto phi = 0.15f * angle + 0.75f * juce::MathConstants<float>::pi;
        const auto gx = cx + 0.18f * r3 * std::sin (phi);
        const auto gy = cy + 0.08f * r3 * std::cos (phi) - 0.32f * r3;
        const auto glint = 0.55f * r3;
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x24), gx, gy,
                                           juce::Colours::white.withAlpha ((juce::uint8) 0), gx + glint, gy, true));
        fillCircle (g, gx, gy, glint);

        const auto sx = cx + 0.25f * r3;
        const auto sy = cy + 0.35f * r3;
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x0f), sx, sy,
                                           juce::Colours::black.withAlpha ((juce::uint8) 0),
                                           cx - 0.25f * r3, cy - 0.15f * r3, true));
        fillCircle (g, sx, sy, 0.5f * r3);
    }

    // Scale.
    for (int i = 0; i < numTicks; ++i)
    {
        const auto major = isMajorTick (i);
        const auto a = tickAngle (i);
        g.setColour (Colour (0xff9a9888).withAlpha (major ? 0.85f : 0.35f));
        g.drawLine ({ pointAt (r + 3.5f, a), pointAt (major ? r + 7.0f : r + 5.0f, a) }, major ? 1.5f : 0.8f);
    }

    // Pointer: a soft shadow, a line that thins half-way, a round tip.
    const auto tip = pointerTip();
    // The inner half is drawn at 3 units and the outer half at 1.8, over a 5-unit translucent line
    // that is painted first as the shadow.
    const auto half = pointAt (pointerLength() / 2.0f, angle);
    g.setColour (Colour (0x26f0ead6));
    g.drawLine ({ centre, tip }, 5.0f);
    g.setColour (Colour (0xfff0ead6));
    g.drawLine ({ centre, half }, 3.0f);
    g.drawLine ({ half, tip }, 1.8f);
    fillCircle (g, tip.x, tip.y, 2.5f);

    // Hub with a cross-head screw.
    if (rc > 0.0f)
    {
        g.setGradientFill (ColourGradient (Colour (0xff606060), cx - rc, cy - rc, Colour (0xff343434), cx + rc, cy + rc, false));
        fillCircle (g, cx, cy, rc);
        g.setColour (Colour (0xff222222));
        g.drawEllipse (cx - rc, cy - rc, 2.0f * rc, 2.0f * rc, 0.8f);

        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x1f), cx, cy - 0.6f * rc,
                                           juce::Colours::white.withAlpha ((juce::uint8) 0), cx, cy + 0.3f * rc, true));
        g.fillEllipse (cx - 0.7f * rc, cy - 0.8f * rc, 1.4f * rc, 1.4f * rc);

        const auto s = 0.6f * rc;

        // Two passes: a translucent cross shifted 0.5 down and right as a shadow, then the dark
        // cross centred on top of it.
        for (const auto& [colour, offset] : { std::pair { Colour (0x59000000), 0.5f }, { Colour (0xff1a1a1a), 0.0f } })
        {
            g.setColour (colour);
            g.drawLine (cx - s + offset, cy + offset, cx + s + offset, cy + offset, 1.2f);
            g.drawLine (cx + offset, cy - s + offset, cx + offset, cy + s + offset, 1.2f);
        }
    }
}
