/*
 * Tests VintageLookAndFeel against the palette: the colour ids and fonts it sets, how it places
 * and sizes combo-box and slider text, and how it paints buttons, combo boxes, toggles, popup
 * menus and alert windows. Most tests call one look-and-feel method directly, render its output
 * with styletest::render and compare sampled pixels with colours derived from palette entries,
 * allowing a small distance where gradients or anti-aliasing blur the value. The last tests attach
 * the look to real components and alert windows, so the framework's own paint and layout code
 * drives it.
 */
#include "style/Palette.h"
#include "style/VintageLookAndFeel.h"
#include "StyleTestSupport.h"

using juce::Colour;
using styletest::distance;

namespace
{
    // Pixels a glyph covers completely show the text colour itself, whatever the anti-aliasing.
    std::vector<Colour> opaquePixels (const juce::Image& image, juce::Rectangle<int> area, int minAlpha = 255)
    {
        // Scans the rectangle row by row and keeps every pixel whose alpha reaches minAlpha; with
        // the default of 255 only pixels a shape covers completely are returned, so edge blending
        // never reaches the comparison.
        std::vector<Colour> found;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
                    found.push_back (image.getPixelAt (x, y));

        return found;
    }

    void expectAllPixels (const std::vector<Colour>& pixels, Colour expected, const char* what)
    {
        // An empty list fails at once so a test cannot pass by drawing nothing; being inside a
        // helper, a failed ASSERT ends only this function and the calling test keeps running.
        ASSERT_FALSE (pixels.empty()) << what << ": nothing drawn";

        for (auto c : pixels)
            ASSERT_EQ (c, expected) << what << ": " << c.toDisplayString (true) << " instead of "
                                    << expected.toDisplayString (true);
    }

    // Sum of the three channels, used only to decide which of two pixels is lighter.
    int brightness (Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }
}

TEST (VintageLookAndFeel, SetsTheStandardColourIdsFromThePalette)
{
    VintageLookAndFeel lf;

    const std::pair<int, Colour> expected[] = {
        { juce::ResizableWindow::backgroundColourId,       palette::windowBackground },
        { juce::Label::textColourId,                       palette::cream },
        { juce::ComboBox::backgroundColourId,              palette::fieldBackground },
        { juce::ComboBox::textColourId,                    palette::cream },
        { juce::ComboBox::outlineColourId,                 palette::outlineGrey },
        { juce::TextButton::buttonColourId,                palette::buttonGreen },
        { juce::TextButton::textColourOffId,               palette::creamBright },
        { juce::ToggleButton::textColourId,                palette::cream },
        { juce::ToggleButton::tickColourId,                palette::tickGreen },
        { juce::PopupMenu::backgroundColourId,             palette::menuBackground },
        { juce::PopupMenu::textColourId,                   palette::cream },
        { juce::PopupMenu::highlightedBackgroundColourId,  palette::buttonGreen },
        { juce::PopupMenu::highlightedTextColourId,        palette::creamBright },
        { juce::ScrollBar::thumbColourId,                  palette::outlineGrey },
    };

    // Each id is printed in hex on failure so the wrong row of the table can be found.
    for (auto [id, colour] : expected)
        EXPECT_EQ (lf.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);

    // A component takes them from the look-and-feel it is given.
    juce::Label label;
    // Until it is detached again, the label resolves colour ids it has not set itself through lf.
    label.setLookAndFeel (&lf);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), palette::cream);
    label.setLookAndFeel (nullptr);
}

TEST (VintageLookAndFeel, FontsAreTheDefaultFaceAtTheirHeights)
{
    VintageLookAndFeel lf;

    struct Case { const char* what; juce::Font font; float height; bool bold; };
    const Case cases[] = {
        { "popup menu",    lf.getPopupMenuFont(),          13.0f, true },
        { "alert title",   lf.getAlertWindowTitleFont(),   15.0f, true },
        { "alert message", lf.getAlertWindowMessageFont(), 12.5f, false },
        { "alert",         lf.getAlertWindowFont(),        12.5f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.what;
        EXPECT_EQ (c.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << c.what;
    }

    EXPECT_EQ (lf.getAlertWindowButtonHeight(), 32);
}

TEST (VintageLookAndFeel, ComboBoxTextScalesWithTheBoxHeight)
{
    VintageLookAndFeel lf;

    struct Case { int height; juce::Rectangle<int> labelBounds; float fontHeight; };
    // Insets and font scale with the box height h: left h/4, right 7h/12, top and bottom 1, and
    // the font is 9.5 at h = 24, so 4.75 at 12 and 7.125 at 18, while 48 would give 19 and is
    // capped.
    const Case cases[] = {
        { 24, { 6, 1, 200 - 14 - 6, 22 }, 9.5f },
        { 12, { 3, 1, 200 - 7 - 3, 10 },  4.75f },
        { 48, { 12, 1, 200 - 28 - 12, 46 }, 9.5f },    // the text stops growing at 9.5
        { 18, { 4, 1, 200 - 10 - 4, 16 }, 7.125f },    // insets 4.5 and 10.5 round the framework's way, to even
    };

    for (const auto& c : cases)
    {
        // A fresh box and label for each case keep one layout from leaking into the next.
        juce::ComboBox box;
        box.setBounds (0, 0, 200, c.height);
        juce::Label label;
        lf.positionComboBoxText (box, label);

        EXPECT_EQ (label.getBounds(), c.labelBounds) << "height " << c.height;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight) << "height " << c.height;
        EXPECT_FALSE (label.getFont().isBold());
        EXPECT_EQ (label.findColour (juce::Label::textColourId), palette::cream);
    }
}

TEST (VintageLookAndFeel, SliderTextBoxShrinksTextThatDoesNotFitOtherLabelsKeepTheirFont)
{
    VintageLookAndFeel lf;
    const auto font = VintageLookAndFeel::plainFont (20.0f);
    const juce::String text ("-14.0 LUFS");
    // The natural width of the text at 20 units; the label widths below are built from it.
    const auto textWidth = juce::GlyphArrangement::getStringWidth (font, text);

    juce::Slider slider;
    juce::Component plainParent;

    // The same label goes through the same calls under two parents: only a label whose parent is a
    // Slider is treated as a slider's text box and shrunk.
    for (auto* parent : { static_cast<juce::Component*> (&slider), &plainParent })
    {
        juce::Label label;
        parent->addChildComponent (label);
        label.setFont (font);
        label.setText (text, juce::dontSendNotification);
        const auto border = label.getBorderSize().getLeftAndRight();

        // Twice as wide as the space inside the border: half the height in a slider's box.
        label.setSize (juce::roundToInt (textWidth / 2.0f) + border, 20);
        // The shrunk height scales 20 by the room inside the border over the text width; with room
        // for half the text, 20 × inner / textWidth ≈ 10, off only by the rounding of the width.
        const auto expected = parent == &slider ? 20.0f * (float) (label.getWidth() - border) / textWidth : 20.0f;
        EXPECT_NEAR (lf.getLabelFont (label).getHeight(), expected, 1.0e-3f);
        EXPECT_NEAR (lf.getLabelFont (label).getHeight(), parent == &slider ? 10.0f : 20.0f, 0.2f);

        // Text that fits keeps its font.
        label.setSize (juce::roundToInt (textWidth) + border + 4, 20);
        // With four pixels to spare the ratio exceeds one, and the font is not enlarged past its
        // own 20.
        EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 20.0f);

        // No room at all: the smallest height, not a negative one.
        label.setSize (border, 20);
        // Zero room would give a zero height, so the shrinking stops at a floor of 0.1.
        EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), parent == &slider ? 0.1f : 20.0f);

        parent->removeChildComponent (&label);
    }
}

TEST (VintageLookAndFeel, PressedButtonIsBrighterAndItsGradientRunsTheOtherWay)
{
    VintageLookAndFeel lf;
    juce::TextButton button ("LOAD");
    button.setSize (100, 30);

    // Drawn into a taller image so the shadow below the button shows.
    auto draw = [&] (bool highlighted, bool down)
    {
        // A 100 × 30 button in a 100 × 34 image filled with the window background, so the shadow
        // rows and the untouched rows under them can be told apart.
        return styletest::render (100, 34, palette::windowBackground, [&] (juce::Graphics& g)
        {
            lf.drawButtonBackground (g, button, palette::buttonGreen, highlighted, down);
        });
    };

    const auto released = draw (false, false);
    const auto highlighted = draw (true, false);
    const auto pressed = draw (false, true);
    styletest::save (released, "button-released");
    styletest::save (pressed, "button-pressed");

    // The face runs from (1, 1) to (1, 29); sample the pixel centres of rows 4 and 26.
    auto expectedAt = [] (Colour base, bool down, float y)
    {
        // Released runs from brighter (0.12) at the top to darker (0.12) at the bottom; pressed
        // runs darker (0.05) to brighter (0.02), so the pressed face lightens downwards.
        const auto top = down ? base.darker (0.05f) : base.brighter (0.12f);
        const auto bottom = down ? base.brighter (0.02f) : base.darker (0.12f);
        // t = (y − 1) / 28 maps the face's top edge to 0 and its bottom to 1; row 4 samples y =
        // 4.5, giving t = 0.125, and row 26 gives 25.5 / 28 ≈ 0.91.
        return top.interpolatedWith (bottom, (y - 1.0f) / 28.0f);
    };

    // Pressing raises the base colour by 0.15 before the gradient is applied, just as highlighting
    // raises it by 0.06.
    const auto pressedBase = palette::buttonGreen.brighter (0.15f);

    for (int row : { 4, 15, 26 })
    {
        const auto y = (float) row + 0.5f;
        EXPECT_COLOUR_NEAR (released.getPixelAt (50, row), expectedAt (palette::buttonGreen, false, y), 6);
        EXPECT_COLOUR_NEAR (highlighted.getPixelAt (50, row), expectedAt (palette::buttonGreen.brighter (0.06f), false, y), 6);
        EXPECT_COLOUR_NEAR (pressed.getPixelAt (50, row), expectedAt (pressedBase, true, y), 6);
    }

    EXPECT_GT (brightness (released.getPixelAt (50, 4)), brightness (released.getPixelAt (50, 26)));
    EXPECT_LT (brightness (pressed.getPixelAt (50, 4)), brightness (pressed.getPixelAt (50, 26)));
    // In the middle row the pressed face must be lighter than the released one, which also
    // confirms the brighter base.
    EXPECT_GT (brightness (pressed.getPixelAt (50, 15)), brightness (released.getPixelAt (50, 15)));

    // The outline is a fixed grey whatever the button colour; the shadow shows below the face.
    EXPECT_EQ (palette::outlineGrey.darker (0.2f), Colour (0xff464646));
    // Row 30 is just below the face, where the shadow darkens the background; two rows further
    // down the background is unchanged.
    EXPECT_LT (brightness (released.getPixelAt (50, 30)), brightness (palette::windowBackground));
    EXPECT_EQ (released.getPixelAt (50, 32), palette::windowBackground);
}

TEST (VintageLookAndFeel, ComboBoxFaceAndGoldArrow)
{
    VintageLookAndFeel lf;
    juce::ComboBox box;
    box.setSize (120, 24);

    const auto image = styletest::render (120, 24, palette::fieldBackground, [&] (juce::Graphics& g)
    {
        // Passes isButtonDown as true and a button area covering the whole box; the centre of the
        // face must still be exactly the literal grey.
        lf.drawComboBox (g, 120, 24, true, 0, 0, 120, 24, box);
    });
    styletest::save (image, "combo-box");

    EXPECT_EQ (image.getPixelAt (60, 12), Colour (0xff2a2a2a));
    // Row 2, near the top edge, carries a translucent black shade at alpha 0x33 over the face.
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, 2), Colour (0xff2a2a2a).overlaidWith (Colour (0x33000000)), 4);
    // The arrow's inside, u = 1: (108, 10), (115, 10), (111.5, 14).
    EXPECT_COLOUR_NEAR (image.getPixelAt (111, 11), Colour (0xff2a2a2a).overlaidWith (palette::gold.withAlpha ((juce::uint8) 0x99)), 6);
    EXPECT_EQ (image.getPixelAt (105, 12), Colour (0xff2a2a2a));
}

TEST (VintageLookAndFeel, ToggleLampLightsWhenOnAndTextIsCream)
{
    VintageLookAndFeel lf;
    juce::ToggleButton toggle ("Mono");
    toggle.setSize (100, 20);

    for (bool on : { false, true })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        // Transparent background, so any alpha outside the lamp's recess can only come from
        // drawing.
        const auto image = styletest::render (100, 20, {}, [&] (juce::Graphics& g)
        {
            lf.drawToggleButton (g, toggle, false, false);
        });
        styletest::save (image, on ? "toggle-on" : "toggle-off");

        // Lamp centre (10, 10): a lit green or a dark, unlit one.
        const auto lamp = image.getPixelAt (10, 10);
        // The expected colour is halfway between the lamp's two gradient colours, lit greens when
        // on and two fixed dark greens when off; the tolerance of 16 absorbs where exactly the
        // gradient's middle falls.
        const auto expected = on ? palette::tickGreen.brighter (0.3f).interpolatedWith (palette::tickGreen.darker (0.1f), 0.5f)
                                 : Colour (0xff2a3a2c).interpolatedWith (Colour (0xff1e2a1f), 0.5f);
        EXPECT_COLOUR_NEAR (lamp, expected, 16) << (on ? "on" : "off");

        // The glow reaches outside the recess only when on.
        EXPECT_EQ (image.getPixelAt (3, 10).getAlpha() > 0, on);

        // Small text has few fully covered pixels; well covered ones carry the text colour.
        const auto text = opaquePixels (image, { 21, 0, 79, 20 }, 160);
        ASSERT_GT (text.size(), 10u);
        for (auto c : text)
            EXPECT_COLOUR_NEAR (c.withAlpha ((juce::uint8) 255), palette::cream, 8);
        // Counting from alpha 1 must find more pixels than from 160, showing that the glyph edges
        // are blended rather than drawn hard.
        EXPECT_TRUE (opaquePixels (image, { 21, 0, 79, 20 }, 1).size() > text.size());   // anti-aliased edges
    }
}

// One row of the popup-menu item test: the item's state, and the text colour and highlight wash
// that state must produce.
struct MenuItemCase
{
    const char* name;
    bool active, highlighted, ticked;
    Colour textColour;
    // Whether the translucent brass wash must appear behind the item.
    bool wash;
};

class PopupMenuItemLook : public testing::TestWithParam<MenuItemCase> {};

TEST_P (PopupMenuItemLook, TextColourWashAndTick)
{
    const auto& c = GetParam();
    VintageLookAndFeel lf;
    const juce::Rectangle<int> area (0, 0, 160, 24);

    const auto image = styletest::render (160, 24, {}, [&] (juce::Graphics& g)
    {
        juce::PopupMenu::Item item ("Medium");
        item.isEnabled = c.active;
        item.isTicked = c.ticked;
        item.colour = juce::Colours::red;      // per-item colours are ignored
        // Empty options are passed, so only the item and the highlight flag decide how it looks.
        lf.drawPopupMenuItemWithOptions (g, area, c.highlighted, item, {});
    });
    styletest::save (image, juce::String ("menu-item-") + c.name);

    // The text starts after the 16-unit icon column: left 2 + 16 + 4.
    expectAllPixels (opaquePixels (image, { 22, 0, 138, 24 }), c.textColour, "item text");

    // (80, 1) sits in the item's top row, above the text, where only the wash can draw.
    const auto washPixel = image.getPixelAt (80, 1);
    if (c.wash)
        EXPECT_COLOUR_NEAR (washPixel, palette::brass.withAlpha ((juce::uint8) 0x40), 8);
    else
        EXPECT_EQ (washPixel.getAlpha(), 0);

    // The tick is gold, inside the icon column.
    const auto tick = opaquePixels (image, { 2, 0, 16, 24 });
    // A disabled but ticked item still gets a gold tick, as the last case below expects.
    if (c.ticked)
        expectAllPixels (tick, palette::gold, "tick");
    else
        EXPECT_TRUE (tick.empty());
}

// Enabled items draw gold text, or creamBright with the wash when highlighted; a disabled item
// draws mutedText and gets no wash even when highlighted.
INSTANTIATE_TEST_SUITE_P (Cases, PopupMenuItemLook, testing::Values (
    MenuItemCase { "plain",            true,  false, false, palette::gold,        false },
    MenuItemCase { "highlighted",      true,  true,  false, palette::creamBright, true },
    MenuItemCase { "ticked",           true,  false, true,  palette::gold,        false },
    MenuItemCase { "disabledUnder",    false, true,  false, palette::mutedText,   false },
    MenuItemCase { "disabled",         false, false, true,  palette::mutedText,   false }),
    [] (const testing::TestParamInfo<MenuItemCase>& info) { return std::string (info.param.name); });

TEST (VintageLookAndFeel, PopupMenuSeparatorAndBackground)
{
    VintageLookAndFeel lf;

    const auto separator = styletest::render (100, 10, {}, [&] (juce::Graphics& g)
    {
        // The third argument marks the item as a separator; the result must be a thin translucent
        // grey line on the middle row, y = 5, inset from the left since x = 5 stays empty.
        lf.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, true, false, false, "ignored", {}, nullptr, nullptr);
    });
    EXPECT_COLOUR_NEAR (separator.getPixelAt (50, 5), palette::outlineGrey.withAlpha ((juce::uint8) 0x4c), 8);
    EXPECT_EQ (separator.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (50, 3).getAlpha(), 0);

    const auto background = styletest::render (120, 80, {}, [&] (juce::Graphics& g)
    {
        lf.drawPopupMenuBackgroundWithOptions (g, 120, 80, {});
    });
    styletest::save (background, "menu-background");

    // Ties menuBackground.brighter (0.05), the top colour of the background gradient, to a fixed
    // value.
    EXPECT_EQ (palette::menuBackground.brighter (0.05f), Colour (0xff3f3f3f));
    // The gradient runs down to windowBackground over the 80-pixel height; row 40 is sampled at
    // its centre, 40.5, giving the blend factor 40.5 / 80.
    EXPECT_COLOUR_NEAR (background.getPixelAt (60, 40),
                        Colour (0xff3f3f3f).interpolatedWith (palette::windowBackground, 40.5f / 80.0f), 4);
    EXPECT_LT (background.getPixelAt (0, 0).getAlpha(), 0x40);      // rounded corner
    // The top edge carries a brass line at alpha 0x80 over the gradient's top colour; the sample's
    // alpha is forced to 255 so only its colour is compared.
    EXPECT_COLOUR_NEAR (background.getPixelAt (60, 0).withAlpha ((juce::uint8) 255),
                        Colour (0xff3f3f3f).overlaidWith (palette::brass.withAlpha ((juce::uint8) 0x80)), 12);
}

namespace
{
    // Reaches the framework's own alert construction, to compare against.
    struct AlertComparison : VintageLookAndFeel
    {
        // Calls the base-class implementation explicitly, bypassing VintageLookAndFeel's override,
        // to get the framework's layout for the same title, message and buttons.
        juce::AlertWindow* plainAlert (const juce::String& title, const juce::String& message)
        {
            return LookAndFeel_V2::createAlertWindow (title, message, "OK", "Cancel", {},
                                                      juce::MessageBoxIconType::NoIcon, 2, nullptr);
        }
    };

    // Makes the given look the default while in scope and clears the default again on exit.
    struct ScopedDefaultLookAndFeel
    {
        explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lf) { juce::LookAndFeel::setDefaultLookAndFeel (&lf); }
        ~ScopedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    };
}

TEST (VintageLookAndFeel, AlertWindowGrowsMovesItsButtonsAndKeepsTheMessage)
{
    AlertComparison lf;
    // Declared after lf, so it is destroyed first and the default is cleared before lf goes away;
    // the windows declared next are destroyed before either.
    ScopedDefaultLookAndFeel asDefault (lf);
    const juce::String title ("Export failed"), message ("The printouts folder could not be written.");

    std::unique_ptr<juce::AlertWindow> plain (lf.plainAlert (title, message));
    std::unique_ptr<juce::AlertWindow> alert (lf.createAlertWindow (title, message, "OK", "Cancel", {},
                                                                    juce::MessageBoxIconType::NoIcon, 2, nullptr));

    // The vintage window is the plain one grown by 25 on every side, and it keeps the message text
    // in a component property.
    EXPECT_EQ (alert->getBounds(), plain->getBounds().expanded (25));
    EXPECT_EQ (alert->getProperties()[VintageLookAndFeel::alertBodyProperty].toString(), message);
    ASSERT_EQ (alert->getNumButtons(), 2);

    // Each button keeps its framework position, moved 25 right and 40 down.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (alert->getButton (i)->getBounds(), plain->getButton (i)->getBounds() + juce::Point<int> (25, 40));

    const auto shot = alert->createComponentSnapshot (alert->getLocalBounds());
    styletest::save (shot, "alert", 2);

    // The title in gold near the top, the message in cream below it.
    auto countNear = [&] (Colour colour, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += distance (shot.getPixelAt (x, y), colour) < 30 ? 1 : 0;
        return n;
    };

    // (The message is centred in the space the framework reserved for title and message.)
    const auto w = alert->getWidth() - 32;
    // The band y = 10 … 40 must hold gold title pixels and no cream; the band y = 50 … 110 must
    // hold the reverse.
    EXPECT_GT (countNear (palette::gold, { 16, 10, w, 30 }), 10);
    EXPECT_EQ (countNear (palette::cream, { 16, 10, w, 30 }), 0);
    EXPECT_GT (countNear (palette::cream, { 16, 50, w, 60 }), 10);
    EXPECT_EQ (countNear (palette::gold, { 16, 50, w, 60 }), 0);
}

TEST (VintageLookAndFeel, ControlsDrawnByTheFrameworkUseIt)
{
    VintageLookAndFeel lf;
    juce::Component panel;
    // The children added below inherit the look through the panel, so the framework's own drawing
    // and layout reach VintageLookAndFeel.
    panel.setLookAndFeel (&lf);
    panel.setSize (420, 140);

    juce::TextButton load ("LOAD");
    juce::ComboBox speed;
    juce::ToggleButton mono ("Mono sum");
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);

    speed.addItemList ({ "1x", "4x", "16x" }, 1);
    speed.setSelectedId (2, juce::dontSendNotification);
    mono.setToggleState (true, juce::dontSendNotification);
    knob.setRange (-30.0, -6.0, 0.1);
    knob.setTextValueSuffix (" LUFS");
    // A 40-pixel value box, narrower than "-14.0 LUFS" at the label's own font, which forces the
    // shrinking checked below.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 16);
    knob.setValue (-14.0, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &load, &speed, &mono, &knob })
        panel.addAndMakeVisible (c);

    load.setBounds (10, 10, 90, 28);
    speed.setBounds (10, 50, 80, 24);
    mono.setBounds (10, 90, 120, 20);
    knob.setBounds (200, 10, 80, 100);

    juce::Image shot (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (shot);
        g.fillAll (palette::windowBackground);
        // Paints the panel and all its children as on screen, over the window background filled
        // just before.
        panel.paintEntireComponent (g, true);
    }
    styletest::save (shot, "controls", 2);

    // The combo box placed its text the way this look says.
    auto* speedText = dynamic_cast<juce::Label*> (speed.getChildComponent (0));
    ASSERT_NE (speedText, nullptr);
    EXPECT_EQ (speedText->getBounds(), juce::Rectangle<int> (6, 1, 80 - 14 - 6, 22));
    EXPECT_FLOAT_EQ (speedText->getFont().getHeight(), 9.5f);

    // The knob's value box is too narrow for "-14.0 LUFS": its font shrinks to fit.
    juce::Label* valueBox = nullptr;
    // Keeps the last Label among the slider's children as its value box.
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueBox = label;
    ASSERT_NE (valueBox, nullptr);
    // getLabelFont gives the fitted font, which must be smaller than the label's own and narrow
    // enough for the text to fit inside the border.
    const auto fitted = lf.getLabelFont (*valueBox);
    EXPECT_LT (fitted.getHeight(), valueBox->getFont().getHeight());
    EXPECT_LE (juce::GlyphArrangement::getStringWidth (fitted, valueBox->getText()),
               (float) (valueBox->getWidth() - valueBox->getBorderSize().getLeftAndRight()) + 0.01f);

    // The button's text is drawn by the framework in this look's text colour.
    int brightText = 0;
    // Scans the LOAD button's area, 90 × 28 from (10, 10).
    for (int y = 10; y < 38; ++y)
        for (int x = 10; x < 100; ++x)
            brightText += styletest::distance (shot.getPixelAt (x, y), palette::creamBright) < 24 ? 1 : 0;
    EXPECT_GT (brightText, 10);

    panel.setLookAndFeel (nullptr);
}
