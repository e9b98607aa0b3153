#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// The texts of a page, each drawn once into a small image aligned with the page's pixels and laid
// on the page at every later paint. A page repaints ten times a second while the playhead runs,
// and most of its texts never change; the framework's own caches of laid-out text and glyphs are
// too small for two pages of many sizes, so drawing them afresh would lay out and rasterise the
// same glyphs again and again.
class KeptTexts
{
public:
    // Draws `text` on one line, fitted into `box` (design units) in the default face, as
    // pagedraw::text does, in `colour`. `g` is in design units.
    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float height, bool bold,
               juce::Justification, juce::Colour colour);

    // Off: every text is drawn afresh.
    void setKeeping (bool shouldKeep) { keeping = shouldKeep; entries.clear(); }

private:
    struct Key
    {
        juce::String text;
        float x, y, width, height, fontHeight, pixelScale;
        int justification;
        juce::uint32 argb;
        bool bold;

        bool operator< (const Key& other) const;
    };

    struct Kept
    {
        juce::Image image;
        juce::Point<int> origin;   // in the page's pixels, at the key's scale
    };

    std::map<Key, Kept> entries;
    bool keeping = true;
};
