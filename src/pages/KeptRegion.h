#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// A rounded, paper-backed part of a page whose drawing changes far less often than the page
// repaints (a plot's paper, grid and traces change with the record and the view, not with the
// playhead). It is drawn once into an opaque image aligned with the page's pixels and laid on the
// page, through the paper's rounded outline, at every later paint until its key or the scale
// changes. Pixels the paper covers completely look exactly as if drawn afresh; on the outline,
// where the paper covers a pixel only in part, what lies inside is blended as a whole.
class KeptRegion
{
public:
    using Key = std::vector<double>;

    // Draws in design units, starting with the paper: the whole area, opaque, with corners of
    // `cornerRadius`.
    using Draw = std::function<void (juce::Graphics&)>;

    // `g` is in the page's own pixels; `scale` takes design units to them.
    void paint (juce::Graphics& g, float scale, juce::Rectangle<float> area, float cornerRadius, juce::Colour paper,
                const Key& key, const Draw& draw);

    // Forgets the image (a new record).
    void clear() noexcept { image = {}; }

    // Off: everything is drawn afresh at every paint.
    void setKeeping (bool shouldKeep) noexcept { keeping = shouldKeep; if (! keeping) clear(); }

private:
    juce::Image image;
    juce::Rectangle<int> imageBounds;
    float imageScale = 0.0f;
    Key imageKey;
    bool keeping = true;
};
