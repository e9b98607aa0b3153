/*
 * Checks that TransportButton paints one symbol per kind in cream on its face, that the face
 * colour follows the toggle, highlight and pressed states inside an outlined rounded border, and
 * that setKind changes the drawn symbol on a live button. Each test sizes a button to 40 × 30,
 * paints it into a transparent image through the local paint helper, and compares single pixels
 * with palette colours.
 */
#include "style/Palette.h"
#include "style/TransportButton.h"
#include "StyleTestSupport.h"

using juce::Colour;

namespace
{
    // Passes an empty Colour, which is transparent, so render skips the background fill and pixels
    // outside the rounded face keep partial alpha; the corner check further down depends on that.
    juce::Image paint (TransportButton& button, bool highlighted = false, bool down = false)
    {
        return styletest::render (button.getWidth(), button.getHeight(), {}, [&] (juce::Graphics& g)
        {
            button.paintButton (g, highlighted, down);
        });
    }
}

// One row of the parameterised glyph test: a kind, plus pixels that must be exactly the glyph's
// cream or exactly the face colour.
struct GlyphCase
{
    const char* name;
    // A plain int, so the last case can pass 7, which matches none of the named kinds.
    int kind;
    std::vector<juce::Point<int>> glyph;   // pixels inside the symbol
    std::vector<juce::Point<int>> face;    // pixels beside it
};

class TransportGlyph : public testing::TestWithParam<GlyphCase> {};

// A 40 × 30 button: s = 12.6, centre (20, 15).
TEST_P (TransportGlyph, DrawsItsKindsSymbol)
{
    const auto& c = GetParam();
    TransportButton button (c.kind);
    button.setSize (40, 30);

    const auto image = paint (button);
    styletest::save (image, juce::String ("transport-") + c.name);

    // Exact equality works because the chosen points sit well inside or well outside the symbol,
    // away from anti-aliased edge pixels.
    for (auto p : c.glyph)
        EXPECT_EQ (image.getPixelAt (p.x, p.y), palette::creamBright) << "glyph at " << p.x << ", " << p.y;

    for (auto p : c.face)
        EXPECT_EQ (image.getPixelAt (p.x, p.y), palette::menuBackground) << "face at " << p.x << ", " << p.y;
}

// Each case names its test; the unknownKindDrawsRewind case expects the rewind bar and triangle
// pixels for kind 7.
INSTANTIATE_TEST_SUITE_P (Kinds, TransportGlyph, testing::Values (
    // Square 13.1 … 26.9 both ways.
    GlyphCase { "stop", TransportButton::stop, { { 20, 15 }, { 14, 9 }, { 25, 20 } }, { { 20, 6 }, { 11, 15 }, { 28, 15 } } },
    // Bars 13.1 … 17.5 and 22.5 … 26.9, 7.4 … 22.6 high.
    GlyphCase { "pause", TransportButton::pause, { { 15, 15 }, { 24, 15 }, { 15, 8 }, { 24, 21 } },
                                                 { { 20, 15 }, { 11, 15 }, { 28, 15 }, { 15, 5 } } },
    // Triangle (14.3, 6.8), (14.3, 23.2), (28.2, 15).
    GlyphCase { "play", TransportButton::play, { { 15, 8 }, { 15, 21 }, { 22, 15 }, { 24, 15 } },
                                               { { 12, 15 }, { 25, 9 }, { 30, 15 } } },
    // Bar 11.2 … 13.9; triangle (28.8, 6.8), (28.8, 23.2), (15.6, 15).
    GlyphCase { "rewind", TransportButton::rewind, { { 12, 8 }, { 12, 21 }, { 20, 15 }, { 27, 8 } },
                                                   { { 10, 15 }, { 14, 9 }, { 17, 9 }, { 30, 15 } } },
    GlyphCase { "unknownKindDrawsRewind", 7, { { 12, 8 }, { 20, 15 } }, { { 14, 9 }, { 17, 9 } } }),
    [] (const testing::TestParamInfo<GlyphCase>& info) { return std::string (info.param.name); });

TEST (TransportButton, FaceIsGreenWhenOnAndBrightensUnderThePointerAndWhenPressed)
{
    TransportButton button (TransportButton::play);
    button.setSize (40, 30);

    struct Case { bool on, highlighted, down; Colour face; };
    // Pressed wins over highlighted: the off row with both flags set expects brighter (0.15), not
    // the two steps added together.
    const Case cases[] = {
        { false, false, false, palette::menuBackground },
        { false, true,  false, palette::menuBackground.brighter (0.06f) },
        { false, true,  true,  palette::menuBackground.brighter (0.15f) },
        { true,  false, false, palette::okGreen },
        { true,  true,  false, palette::okGreen.brighter (0.06f) },
        { true,  false, true,  palette::okGreen.brighter (0.15f) },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paint (button, c.highlighted, c.down);
        // (4, 4) lies inside the border and past the rounded corner, clear of every glyph, so it
        // shows the plain face colour.
        EXPECT_EQ (image.getPixelAt (4, 4), c.face) << c.on << c.highlighted << c.down;

        // The one-unit border sits on the edge pixels (give or take the rasteriser's rounding).
        for (auto p : { juce::Point<int> (0, 15), { 39, 15 }, { 20, 0 }, { 20, 29 } })
            EXPECT_COLOUR_NEAR (image.getPixelAt (p.x, p.y), palette::outlineGrey, 4);
        // The image starts transparent, so the corner rounded off the face leaves (0, 0) less than
        // opaque.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255) << "rounded corner";
    }
}

TEST (TransportButton, PlayButtonShowsPauseOnGreenWhileRunning)
{
    TransportButton button (TransportButton::play);
    button.setSize (40, 30);
    EXPECT_EQ (button.getKind(), TransportButton::play);

    // A running play button is shown by switching its kind to pause and turning the toggle on;
    // getKind reports whichever kind was set last.
    button.setKind (TransportButton::pause);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getKind(), TransportButton::pause);

    const auto running = paint (button);
    styletest::save (running, "transport-running");
    // x = 20 falls between the two pause bars and shows the green on-face, while x = 15 lies
    // inside the left bar.
    EXPECT_EQ (running.getPixelAt (20, 15), palette::okGreen);         // the gap between the bars
    EXPECT_EQ (running.getPixelAt (15, 15), palette::creamBright);

    button.setKind (TransportButton::play);
    button.setToggleState (false, juce::dontSendNotification);
    const auto stopped = paint (button);
    EXPECT_EQ (stopped.getPixelAt (20, 15), palette::creamBright);
    EXPECT_EQ (stopped.getPixelAt (4, 4), palette::menuBackground);
}
