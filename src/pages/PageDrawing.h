#pragma once

#include <juce_graphics/juce_graphics.h>

// The few drawing steps every analysis page repeats: one-line fitted text in the default face,
// one-unit rules and rounded boxes, all in design units.
namespace pagedraw
{
    // Fitted on one line, squashed as the framework does by default when it does not fit.
    void text (juce::Graphics&, const juce::String&, juce::Rectangle<float> box, float height, bool bold,
               juce::Justification);

    // Draws in design units from here to the end of the scope: the page's pixels scaled.
    struct InDesignUnits
    {
        InDesignUnits (juce::Graphics& g, float scale) : saved (g) { g.addTransform (juce::AffineTransform::scale (scale)); }
        juce::Graphics::ScopedSaveState saved;
    };

    // The save/clip/restore that keeps a plot inside its frame.
    struct ClipTo
    {
        ClipTo (juce::Graphics& g, juce::Rectangle<float> area) : saved (g) { g.reduceClipRegion (area.toNearestInt()); }
        juce::Graphics::ScopedSaveState saved;
    };

    // A trace through one point per column: the first point starts it, the others extend it with
    // straight lines; stroked with mitred joints and flat ends.
    class Trace
    {
    public:
        void add (float x, float y);
        void stroke (juce::Graphics&, float width) const;

    private:
        juce::Path path;
        bool started = false;
    };
}
