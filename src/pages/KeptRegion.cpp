#include "pages/KeptRegion.h"

#include <cmath>

void KeptRegion::paint (juce::Graphics& g, float scale, juce::Rectangle<float> area, float cornerRadius, juce::Colour paper,
                        const Key& key, const Draw& draw)
{
    if (! keeping)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return;
    }

    // At the context's own resolution, so a scaled display gets a sharp image too.
    const auto physical = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto pixelScale = scale * physical;
    const auto pixels = area * pixelScale;
    const auto bounds = pixels.getSmallestIntegerContainer();

    if (! image.isValid() || imageScale != pixelScale || imageBounds != bounds || imageKey != key)
    {
        image = juce::Image (juce::Image::RGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), false,
                             juce::SoftwareImageType());
        imageBounds = bounds;
        imageScale = pixelScale;
        imageKey = key;

        juce::Graphics ig (image);
        // Paper under the outline too: there the page blends the paper with what lies beneath.
        ig.fillAll (paper);
        ig.addTransform (juce::AffineTransform::scale (pixelScale).translated ((float) -bounds.getX(), (float) -bounds.getY()));
        draw (ig);
    }

    juce::Graphics::ScopedSaveState saved (g);
    if (physical != 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / physical));

    // Most pixels lie wholly on the paper, away from the corners: a plain copy, without the
    // per-pixel coverage of the rounded outline, which only the rest needs.
    const auto corner = (int) std::ceil (cornerRadius * pixelScale) + 1;
    const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (pixels.getX()), (int) std::ceil (pixels.getY()),
                                                                  (int) std::floor (pixels.getRight()), (int) std::floor (pixels.getBottom()));
    juce::RectangleList<int> plain;
    if (inside.getWidth() > 2 * corner && inside.getHeight() > 2 * corner)
    {
        plain.add (inside.reduced (corner, 0));
        plain.add (inside.reduced (0, corner));
    }
    {
        juce::Graphics::ScopedSaveState copyOnly (g);
        g.reduceClipRegion (plain);
        g.drawImageAt (image, bounds.getX(), bounds.getY());
    }

    juce::RectangleList<int> rest (bounds);
    rest.subtract (plain);
    if (rest.isEmpty())
        return;
    juce::Path outline;
    outline.addRoundedRectangle (pixels, cornerRadius * pixelScale);
    g.reduceClipRegion (rest);
    g.reduceClipRegion (outline);
    g.drawImageAt (image, bounds.getX(), bounds.getY());
}
