/*
 * Paints the main panel's background in base units: paper with grain and shading, the page's
 * section panels, the name plate, the value-box captions and four corner screws. Each layer is
 * drawn in that order, so later layers lie over earlier ones. The helper painters hold no state
 * and take all their geometry as arguments, so paintPanel alone decides what goes where.
 */
#include "panel/PanelPainter.h"

#include "style/Palette.h"
#include "style/VintageLookAndFeel.h"

namespace panelpaint
{
    void paintPanel (juce::Graphics& g, juce::Point<int> base, const std::vector<panellayout::Caption>& sectionPanels,
                     const std::vector<panellayout::Caption>& boxCaptions)
    {
        const auto W = (float) base.x, H = (float) base.y;

        g.fillAll (paper);

        // Paper grain, seeded so it is the same at every paint.
        juce::Random grain (42);
        // Each row of pixels draws one random number. Above 0.7 the row gets a faint white line,
        // below 0.3 a faint black one, and in between it is left as plain paper, which is about
        // 40% of rows.
        for (int y = 0; y < base.y; ++y)
        {
            const auto r = grain.nextFloat();
            if (r > 0.7f)
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 4));
            else if (r < 0.3f)
                g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 3));
            else
                continue;
            g.fillRect (0.0f, (float) y, W, 1.0f);
        }

        // Light from above, shade at the top and bottom edges.
        g.setGradientFill ({ juce::Colours::white.withAlpha ((juce::uint8) 10), 0.0f, 0.0f,
                             juce::Colours::black.withAlpha ((juce::uint8) 8), 0.0f, H, false });
        // This first gradient runs the full height, from faint white at the top to faint black at
        // the bottom.
        g.fillRect (0.0f, 0.0f, W, H);
        // The edge bands are 35% of the shorter side deep; a 600 x 400 base gives m = 140. The top
        // band fades downward from y 0, and the bottom band fades upward from H.
        const auto m = 0.35f * juce::jmin (W, H);
        g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 20), 0.0f, 0.0f,
                             juce::Colours::transparentBlack, 0.0f, m, false });
        g.fillRect (0.0f, 0.0f, W, m);
        g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 20), 0.0f, H,
                             juce::Colours::transparentBlack, 0.0f, H - m, false });
        g.fillRect (0.0f, H - m, W, m);

        // Section panels are drawn before the name plate, captions and screws, so those sit on top
        // of them.
        for (auto& panel : sectionPanels)
            paintSectionPanel (g, panel);

        paintNamePlate (g, base.x);

        g.setColour (ink.withAlpha ((juce::uint8) 0xcc));
        g.setFont (VintageLookAndFeel::plainFont (10.0f));
        for (auto& caption : boxCaptions)
            g.drawText (caption.text, caption.bounds, juce::Justification::centredRight, false);

        // Each screw is centred 16 units in from its corner.
        for (auto [cx, cy] : { std::pair { 16.0f, 16.0f }, { W - 16.0f, 16.0f }, { 16.0f, H - 16.0f }, { W - 16.0f, H - 16.0f } })
            paintScrewHead (g, cx, cy);
    }

    void paintSectionPanel (juce::Graphics& g, const panellayout::Caption& panel)
    {
        const auto r = panel.bounds.toFloat();

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 31));
        // A translucent copy offset 1 right and 1.5 down acts as the panel's shadow.
        g.fillRoundedRectangle (r.translated (1.0f, 1.5f), 4.0f);

        const juce::Colour top = palette::plate;
        // Each channel of the bottom colour is the plate's channel divided by 1.05 and truncated,
        // so 200 becomes 190.
        const auto darker = [] (juce::uint8 c) { return (juce::uint8) ((float) c * (1.0f / 1.05f)); };
        const juce::Colour bottom (darker (top.getRed()), darker (top.getGreen()), darker (top.getBlue()));
        g.setGradientFill ({ top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false });
        g.fillRoundedRectangle (r, 4.0f);

        g.setColour (steelBlue.withAlpha ((juce::uint8) 76));
        // The outline is inset by half a unit so its 0.8-wide stroke stays inside the bounds.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 4.0f, 0.8f);

        // Panels with no caption get no tab.
        if (panel.text.isEmpty())
            return;

        const auto t = panellayout::captionTabWidth (panel.text);
        const auto x = panel.bounds.getX(), y = panel.bounds.getY(), w = panel.bounds.getWidth();
        // The tab straddles the panel's top edge, from y - 6 to y + 6, centred with integer
        // halves. With x 0, width 200 and "Level" (t 49), tx is 100 - 24 = 76. A paper-coloured
        // plate one unit wider on each side hides the outline under the text.
        const auto tx = x + w / 2 - t / 2;
        g.setColour (paper);
        g.fillRoundedRectangle ((float) (tx - 1), (float) (y - 6), (float) (t + 2), 12.0f, 2.0f);
        g.setColour (steelBlue);
        g.setFont (VintageLookAndFeel::boldFont (11.0f));
        g.drawText (panel.text, tx, y - 6, t, 12, juce::Justification::centred, false);
    }

    void paintNamePlate (juce::Graphics& g, int width)
    {
        const auto bold = VintageLookAndFeel::boldFont (36.0f);
        const auto plain = VintageLookAndFeel::plainFont (20.0f);
        struct Run { juce::String text; juce::Font font; juce::Colour colour; };
        const Run runs[] { { "T", bold, palette::gold },
                           { "onnika", bold, steelBlue },
                           { " Offline", plain, ink.withAlpha ((juce::uint8) 140) } };

        float total = 0.0f;
        for (auto& run : runs)
            total += juce::GlyphArrangement::getStringWidth (run.font, run.text);

        // The three runs are measured first so the whole title is centred on width / 2. Each run
        // then starts where the previous one ended, on a baseline at y 40.
        auto x = (float) width / 2.0f - total / 2.0f;
        for (auto& run : runs)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (run.font, run.text, x, 40.0f);
            g.setColour (run.colour);
            glyphs.draw (g);
            x += juce::GlyphArrangement::getStringWidth (run.font, run.text);
        }
    }

    void paintScrewHead (juce::Graphics& g, float cx, float cy)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 76));
        // The shadow disc sits half a unit right of and one unit below the head.
        g.fillEllipse (cx - 5.5f, cy - 5.0f, 12.0f, 12.0f);

        // A vertical gradient fills the 12-wide rim, a diagonal one fills the 9-wide face, and two
        // crossing 6.3-long strokes draw the slot.
        g.setGradientFill ({ juce::Colour (0xffc8c4bc), cx, cy - 6.0f, juce::Colour (0xff8a8680), cx, cy + 6.0f, false });
        g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

        g.setGradientFill ({ juce::Colour (0xffb0aca4), cx - 4.5f, cy - 4.5f, juce::Colour (0xff787470), cx + 4.5f, cy + 4.5f, false });
        g.fillEllipse (cx - 4.5f, cy - 4.5f, 9.0f, 9.0f);

        g.setColour (juce::Colour (0xff4a4640));
        g.drawLine (cx - 3.15f, cy, cx + 3.15f, cy, 1.3f);
        g.drawLine (cx, cy - 3.15f, cx, cy + 3.15f, 1.3f);
    }
}
