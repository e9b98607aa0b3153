/*
 * Holds the drawing helpers the analysis pages share: text sets the look-and-feel's bold or plain
 * face at the given height and fits the string on one line into the box, and Trace builds one path
 * point by point and strokes it.
 */
#include "pages/PageDrawing.h"

#include "style/VintageLookAndFeel.h"

namespace pagedraw
{
    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, float height, bool bold,
               juce::Justification justification)
    {
        g.setFont (bold ? VintageLookAndFeel::boldFont (height) : VintageLookAndFeel::plainFont (height));
        // The box is given in whole design units; the framework's fitted text takes integer boxes.
        g.drawFittedText (s, box.toNearestInt(), justification, 1);
    }

    void Trace::add (float x, float y)
    {
        if (started)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);
        started = true;
    }

    void Trace::stroke (juce::Graphics& g, float width) const
    {
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
