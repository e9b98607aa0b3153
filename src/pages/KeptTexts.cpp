#include "pages/KeptTexts.h"

#include "pages/PageDrawing.h"
#include "style/VintageLookAndFeel.h"

#include <tuple>

namespace
{
    // Readings change as the playhead runs; the oldest texts are let go long before this matters.
    constexpr size_t mostKept = 400;
}

bool KeptTexts::Key::operator< (const Key& other) const
{
    // The text last: comparing strings is the slow part.
    const auto numbers = [] (const Key& k) { return std::tie (k.x, k.y, k.width, k.height, k.fontHeight, k.pixelScale,
                                                               k.justification, k.argb, k.bold); };
    if (numbers (*this) != numbers (other))
        return numbers (*this) < numbers (other);
    return text < other.text;
}

void KeptTexts::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, float height, bool bold,
                      juce::Justification justification, juce::Colour colour)
{
    if (! keeping)
    {
        g.setColour (colour);
        pagedraw::text (g, text, box, height, bold, justification);
        return;
    }

    if (text.isEmpty())
        return;

    // Pixels per design unit in the context drawn into (the page's scale and the display's).
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const Key key { text, box.getX(), box.getY(), box.getWidth(), box.getHeight(), height, pixelScale,
                    justification.getFlags(), colour.getARGB(), bold };

    auto found = entries.find (key);
    if (found == entries.end())
    {
        if (entries.size() >= mostKept)
            entries.clear();

        // Where the glyphs land, as the framework's fitted text places them.
        juce::GlyphArrangement glyphs;
        const auto whole = box.toNearestInt();
        glyphs.addFittedText (bold ? VintageLookAndFeel::boldFont (height) : VintageLookAndFeel::plainFont (height), text,
                              (float) whole.getX(), (float) whole.getY(), (float) whole.getWidth(), (float) whole.getHeight(),
                              justification, 1);
        const auto pixels = (glyphs.getBoundingBox (0, -1, true) * pixelScale).getSmallestIntegerContainer().expanded (2);

        Kept kept;
        kept.origin = pixels.getPosition();
        kept.image = juce::Image (juce::Image::ARGB, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), true,
                                  juce::SoftwareImageType());
        {
            juce::Graphics ig (kept.image);
            ig.addTransform (juce::AffineTransform::scale (pixelScale).translated ((float) -kept.origin.x, (float) -kept.origin.y));
            ig.setColour (colour);
            pagedraw::text (ig, text, box, height, bold, justification);
        }
        found = entries.emplace (key, std::move (kept)).first;
    }

    // Back from design units to whole pixels: a plain copy, not a resampling.
    const auto& kept = found->second;
    g.setOpacity (1.0f);
    g.drawImageTransformed (kept.image, juce::AffineTransform::translation ((float) kept.origin.x, (float) kept.origin.y)
                                            .scaled (1.0f / pixelScale));
}
