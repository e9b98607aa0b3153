/*
 * Draws a transport button's face and glyph. setKind stores a new kind and repaints only when it
 * changes. paintButton chooses the face colour from the toggle state, lightens it for a press or
 * hover, outlines it and draws the kind's glyph centred. Any kind other than stop, pause and play
 * gets the rewind bar and a left-pointing triangle.
 */
#include "style/TransportButton.h"

#include "style/Palette.h"

TransportButton::TransportButton (int kindIn, const juce::String& name)
    : juce::Button (name), kind (kindIn)
{
}

void TransportButton::setKind (int newKind)
{
    if (newKind != kind)
    {
        kind = newKind;
        repaint();
    }
}

void TransportButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    auto face = getToggleState() ? palette::okGreen : palette::menuBackground;

    // A press outranks hover: the face is 0.15 brighter against 0.06.
    if (down)              face = face.brighter (0.15f);
    else if (highlighted)  face = face.brighter (0.06f);

    g.setColour (face);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    g.setColour (palette::outlineGrey);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 3.0f, 1.0f);

    // Glyphs scale with the smaller side: a 30 by 24 button gives s = 10.08, centred at (15, 12),
    // and a stop square 11.1 units wide.
    const auto s = 0.42f * juce::jmin (w, h);
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;

    g.setColour (palette::creamBright);

    switch (kind)
    {
        case stop:
            g.fillRect (cx - 0.55f * s, cy - 0.55f * s, 1.1f * s, 1.1f * s);
            break;

        case pause:
            g.fillRect (cx - 0.55f * s, cy - 0.6f * s, 0.35f * s, 1.2f * s);
            g.fillRect (cx + 0.2f * s,  cy - 0.6f * s, 0.35f * s, 1.2f * s);
            break;

        case play:
        {
            juce::Path triangle;
            triangle.addTriangle (cx - 0.45f * s, cy - 0.65f * s, cx - 0.45f * s, cy + 0.65f * s, cx + 0.65f * s, cy);
            g.fillPath (triangle);
            break;
        }

        default:
        {
            g.fillRect (cx - 0.7f * s, cy - 0.6f * s, 0.22f * s, 1.2f * s);
            juce::Path triangle;
            triangle.addTriangle (cx + 0.7f * s, cy - 0.65f * s, cx + 0.7f * s, cy + 0.65f * s, cx - 0.35f * s, cy);
            g.fillPath (triangle);
            break;
        }
    }
}
