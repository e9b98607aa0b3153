/*
 * Gives the framework's widgets the application's look. The constructor fills the colour table
 * from the palette; the overrides paint buttons, lamp-style toggles, alert boxes, popup menus,
 * combo boxes and rotary knobs, and shrink a slider's text font to fit. Alerts and menus share
 * fillBrassPanel, both popup-item entry points end in drawMenuItem, and rotary sliders hand off to
 * KnobFace. createAlertWindow and drawAlertBox work as a pair: the first enlarges the window and
 * stores the message in a property, and the second draws the title and message itself and gives
 * the framework's layout a blank string.
 */
#include "style/VintageLookAndFeel.h"

#include "style/KnobFace.h"
#include "style/Palette.h"

using juce::Colour;

// Key under which createAlertWindow stores the message text for drawAlertBox to read back.
const juce::Identifier VintageLookAndFeel::alertBodyProperty ("_orvaneBody");

// Colour ids set here are what the framework's widgets look up when they paint with this
// look-and-feel, for instance cream label text and green text buttons.
VintageLookAndFeel::VintageLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, palette::windowBackground);
    setColour (juce::Label::textColourId, palette::cream);
    setColour (juce::ComboBox::backgroundColourId, palette::fieldBackground);
    setColour (juce::ComboBox::textColourId, palette::cream);
    setColour (juce::ComboBox::outlineColourId, palette::outlineGrey);
    setColour (juce::TextButton::buttonColourId, palette::buttonGreen);
    setColour (juce::TextButton::textColourOffId, palette::creamBright);
    setColour (juce::ToggleButton::textColourId, palette::cream);
    setColour (juce::ToggleButton::tickColourId, palette::tickGreen);
    setColour (juce::PopupMenu::backgroundColourId, palette::menuBackground);
    setColour (juce::PopupMenu::textColourId, palette::cream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, palette::buttonGreen);
    setColour (juce::PopupMenu::highlightedTextColourId, palette::creamBright);
    setColour (juce::ScrollBar::thumbColourId, palette::outlineGrey);
}

namespace
{
    // Alerts and menus share one surface: a gradient from the brightened menu colour down to the
    // window colour, a brass outline and a faint highlight line under the top edge.
    void fillBrassPanel (juce::Graphics& g, float w, float h, float brighten, float corner,
                         float outline, float highlightY)
    {
        g.setGradientFill (juce::ColourGradient (palette::menuBackground.brighter (brighten), 0.0f, 0.0f,
                                                 palette::windowBackground, 0.0f, h, false));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

        g.setColour (palette::brass.withAlpha ((juce::uint8) 0x80));
        // The outline is inset half a unit so a 1-unit stroke falls on whole pixels; the size
        // clamps at zero for panels under 1 unit.
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, outline);

        // The highlight line skips the rounded corners, so it is left out when the width does not
        // exceed both corners together.
        if (w > 2.0f * corner)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0a));
            g.fillRect (corner, highlightY, w - 2.0f * corner, 1.0f);
        }
    }
}

juce::Font VintageLookAndFeel::plainFont (float height)
{
    // An empty typeface name leaves the choice of face to the framework's default.
    return juce::Font (juce::FontOptions ({}, height, juce::Font::plain));
}

juce::Font VintageLookAndFeel::boldFont (float height)
{
    return juce::Font (juce::FontOptions ({}, height, juce::Font::bold));
}

//==============================================================================
void VintageLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const Colour& backgroundColour,
                                               bool highlighted, bool down)
{
    // The face is 2 units smaller than the button and sits at (1, 1); the shadow copy sits 1.5
    // units lower, so a dark rim shows under the face.
    const auto m = (float) juce::jmax (button.getWidth() - 2, 0);
    const auto n = (float) juce::jmax (button.getHeight() - 2, 0);
    // Pressing outranks hovering: the face is 0.15 brighter against 0.06.
    const auto base = down        ? backgroundColour.brighter (0.15f)
                    : highlighted ? backgroundColour.brighter (0.06f)
                                  : backgroundColour;

    g.setColour (Colour (0x40000000));
    g.fillRoundedRectangle (1.0f, 2.5f, m, n, 3.0f);

    // A pressed face is lit from below: the gradient runs the other way.
    const auto top = down ? base.darker (0.05f) : base.brighter (0.12f);
    const auto bottom = down ? base.brighter (0.02f) : base.darker (0.12f);
    g.setGradientFill (juce::ColourGradient (top, 1.0f, 1.0f, bottom, 1.0f, n + 1.0f, false));
    g.fillRoundedRectangle (1.0f, 1.0f, m, n, 3.0f);

    // The top sheen needs a face wider than 6 units; it runs from x 4 to m - 2 and dims when the
    // button is pressed.
    if (m > 6.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (down ? 0.02f : 0.07f));
        g.fillRect (4.0f, 2.0f, m - 6.0f, 1.0f);
    }

    g.setColour (palette::outlineGrey.darker (0.2f));
    g.drawRoundedRectangle (1.0f, 1.0f, m, n, 3.0f, 1.0f);
}

void VintageLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // With h = 20, d = 5: the 10-unit lamp spans 5 to 15 vertically, centred on the row, and its
    // 12-unit socket starts one unit higher.
    const auto d = (float) h / 2.0f - 5.0f;     // the lamp's top

    g.setColour (Colour (0xff1a1a1a));
    g.fillEllipse (4.0f, d - 1.0f, 12.0f, 12.0f);

    if (button.getToggleState())
    {
        // The lit halo is a radial gradient centred on the lamp at (10, d + 5), fading out by
        // radius 10 across a 16-unit ellipse.
        g.setGradientFill (juce::ColourGradient (palette::tickGreen.withAlpha ((juce::uint8) 0x4c), 10.0f, d + 5.0f,
                                                 palette::tickGreen.withAlpha ((juce::uint8) 0), 20.0f, d + 5.0f, true));
        g.fillEllipse (2.0f, d - 3.0f, 16.0f, 16.0f);

        g.setGradientFill (juce::ColourGradient (palette::tickGreen.brighter (0.3f), 5.0f, d,
                                                 palette::tickGreen.darker (0.1f), 15.0f, d + 10.0f, false));
        g.fillEllipse (5.0f, d, 10.0f, 10.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.fillEllipse (7.5f, d + 2.0f, 3.0f, 2.5f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (Colour (0xff2a3a2c), 5.0f, d,
                                                 Colour (0xff1e2a1f), 15.0f, d + 10.0f, false));
        g.fillEllipse (5.0f, d, 10.0f, 10.0f);
    }

    g.setColour (Colour (0xff4a4a4a));
    g.drawEllipse (5.0f, d, 10.0f, 10.0f, 0.6f);

    g.setColour (palette::cream);
    g.setFont (plainFont (11.0f));
    // The label starts at x 21, past the lamp, and takes the rest of the width.
    g.drawText (button.getButtonText(), juce::Rectangle<int> (21, 0, juce::jmax (w - 21, 0), h),
                juce::Justification::centredLeft, false);
}

//==============================================================================
juce::AlertWindow* VintageLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    // The plain framework window (not V4's, which would grow it a second time), with room
    // for the framed body this look draws.
    auto* alert = LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3,
                                                     iconType, numButtons, associatedComponent);
    // Children keep their local positions when the window grows 25 on every side, so each button
    // moves 25 right to keep its margin and 40 down, 15 more than the top grew.
    alert->setBounds (alert->getBounds().expanded (25));

    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (25, 40));

    // The message is kept here because drawAlertBox draws it itself.
    alert->getProperties().set (alertBodyProperty, message);
    return alert;
}

void VintageLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    fillBrassPanel (g, w, h, 0.08f, 6.0f, 1.5f, 2.0f);

    const auto areaY = (float) textArea.getY();
    const auto areaH = (float) textArea.getHeight();

    if (w > 32.0f)
    {
        g.setColour (palette::brass.withAlpha ((juce::uint8) 0x40));
        // The rule sits 8 below the text area's top, truncated to a whole pixel so that it stays
        // one pixel sharp.
        g.fillRect (16.0f, std::trunc (areaY + 8.0f), w - 32.0f, 1.0f);
    }

    const auto titleFont = getAlertWindowTitleFont();
    // The title row is the font height plus 4, capped at the area height minus 10; a 15-unit font
    // in a 100-unit area gives t = 19.
    const auto t = juce::jmin (areaH - 10.0f, titleFont.getHeight() + 4.0f);
    g.setColour (palette::gold);
    g.setFont (titleFont);
    g.drawText (alert.getName(), juce::Rectangle<float> (16.0f, areaY + 10.0f, w - 32.0f, t),
                juce::Justification::centred, true);

    const auto body = alert.getProperties()[alertBodyProperty].toString();

    if (body.isNotEmpty())
    {
        // The message starts below the title with a gap of up to 6: areaY 0 and t 19 give top 35;
        // the body is fitted into at most 14 lines.
        const auto top = areaY + 10.0f + t + juce::jmin (areaH - 10.0f - t, 6.0f);
        const auto bottom = areaY + areaH;
        g.setColour (palette::cream);
        g.setFont (getAlertWindowMessageFont());
        g.drawFittedText (body, juce::Rectangle<float> (16.0f, top, w - 32.0f, bottom - top).toNearestInt(),
                          juce::Justification::centred, 14);
    }

    // The framework lays out title and message together; only the message drawn above shows.
    juce::AttributedString blank;
    blank.append (" ", plainFont (1.0f));
    // The width stays at least 1 even for an empty text area.
    textLayout.createLayout (blank, (float) juce::jmax (textArea.getWidth(), 1));
}

int VintageLookAndFeel::getAlertWindowButtonHeight()      { return 32; }
juce::Font VintageLookAndFeel::getAlertWindowTitleFont()   { return boldFont (15.0f); }
juce::Font VintageLookAndFeel::getAlertWindowMessageFont() { return plainFont (12.5f); }
juce::Font VintageLookAndFeel::getAlertWindowFont()        { return plainFont (12.5f); }

//==============================================================================
void VintageLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    fillBrassPanel (g, w, h, 0.05f, 4.0f, 1.0f, 1.0f);
}

void VintageLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                             const juce::PopupMenu::Options&)
{
    // The options are ignored: both framework entry points draw the same background.
    drawPopupMenuBackground (g, width, height);
}

void VintageLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                            bool, const juce::String& text, const juce::String&,
                                            const juce::Drawable*, const Colour*)
{
    // This look draws no submenu arrow, shortcut text or icon, so those arguments go unnamed.
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, text);
}

void VintageLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                                       const juce::PopupMenu::Options&)
{
    drawMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, item.text);
}

void VintageLookAndFeel::drawMenuItem (juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, const juce::String& text)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = juce::jmax (area.getHeight(), 0);

    if (isSeparator)
    {
        // A separator is a 1-unit line inset 8 on each side at mid-height, drawn only when the row
        // is at least 17 wide.
        if (w - 16 >= 1)
        {
            g.setColour (palette::outlineGrey.withAlpha ((juce::uint8) 0x4c));
            g.fillRect ((float) (x + 8), (float) y + (float) h / 2.0f, (float) (w - 16), 1.0f);
        }

        return;
    }

    const auto left = x + 2;
    // Rows under 5 wide get no width; otherwise 2 units are kept clear on each side, and the tick
    // column is at most 16 wide.
    const auto width = w < 5 ? 0 : w - 4;
    const auto iconW = juce::jmin (width, 16);
    // A disabled item under the pointer is not lit.
    const auto lit = isHighlighted && isActive;

    if (lit)
    {
        g.setColour (palette::brass.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle ((float) left, (float) y, (float) width, (float) h, 3.0f);
    }

    if (isTicked)
    {
        // For a 24-high row with a 16-wide column, a = 12 and d = 6: the tick runs from (left + 5,
        // y + 12) down to (left + 7.1, y + 18) and up to (left + 11, y + 6).
        const auto a = (float) juce::jmax (h - 12, 0);
        const auto d = (float) juce::jmax (iconW - 10, 0);
        const auto x0 = (float) left + 5.0f;
        const auto y0 = (float) y + 6.0f;

        juce::Path tick;
        tick.startNewSubPath (x0, y0 + a / 2.0f);
        tick.lineTo (x0 + 0.35f * d, y0 + a);
        tick.lineTo (x0 + d, y0);

        g.setColour (palette::gold);
        g.strokePath (tick, juce::PathStrokeType (1.8f));
    }

    // Lit items are bright cream, other enabled ones gold, and disabled ones muted.
    g.setColour (lit ? palette::creamBright : isActive ? palette::gold : palette::mutedText);
    g.setFont (getPopupMenuFont());
    // The text starts 4 units past the tick column and is fitted into a single line.
    g.drawFittedText (text, juce::Rectangle<int> (left + iconW + 4, y, juce::jmax (width - iconW - 8, 0), h),
                      juce::Justification::centredLeft, 1);
}

juce::Font VintageLookAndFeel::getPopupMenuFont()
{
    return boldFont (13.0f);
}

//==============================================================================
void VintageLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                       int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    // The frame is inset 1 on each side and clamps at zero for boxes under 2 units.
    const auto e = (float) juce::jmax (width - 2, 0);
    const auto f = (float) juce::jmax (height - 2, 0);

    g.setColour (palette::windowBackground);
    g.fillRoundedRectangle (1.0f, 1.0f, e, f, 3.0f);

    // A dark 1-unit line just inside the top edge, drawn only when the frame is wider than 4.
    if (e > 4.0f)
    {
        g.setColour (Colour (0x33000000));
        g.fillRect (3.0f, 2.0f, e - 4.0f, 1.0f);
    }

    g.setColour (palette::outlineGrey.withAlpha ((juce::uint8) 0xb2));
    g.drawRoundedRectangle (1.0f, 1.0f, e, f, 3.0f, 1.0f);

    // u scales the arrow to the box height and is 1 at 24; the arrow then spans w - 12 to w - 5
    // across and 4 units down, pointing down.
    const auto u = h / 24.0f;
    juce::Path arrow;
    arrow.addTriangle (w - 12.0f * u, h / 2.0f - 2.0f * u,
                       w - 5.0f * u,  h / 2.0f - 2.0f * u,
                       w - 8.5f * u,  h / 2.0f + 2.0f * u);
    g.setColour (palette::gold.withAlpha ((juce::uint8) 0x99));
    g.fillPath (arrow);
}

void VintageLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto h = box.getHeight();
    const auto u = (float) h / 24.0f;
    // At height 24 the label starts 6 in and ends 14 from the right; the font height is h times
    // 9.5/24, never above 9.5, so a box 12 high gives 4.75.
    const auto inset = juce::roundToInt (6.0f * u);

    label.setBounds (inset, 1, box.getWidth() - juce::roundToInt (14.0f * u) - inset, h - 2);
    label.setFont (plainFont (juce::jmin ((float) h * 9.5f / 24.0f, 9.5f)));
    label.setColour (juce::Label::textColourId, palette::cream);
}

//==============================================================================
juce::Font VintageLookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();

    // A slider's text box shrinks its font rather than cut the value short.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) == nullptr)
        return font;

    // Only labels whose parent is a slider reach here; a value 50 wide in 40 units at height 12
    // shrinks to height 9.6, and the clamp keeps the height positive.
    const auto available = (float) (label.getWidth() - label.getBorderSize().getLeftAndRight());
    const auto textWidth = juce::GlyphArrangement::getStringWidth (font, label.getText());

    if (textWidth > available)
        font = font.withHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * available / textWidth));

    return font;
}

//==============================================================================
void VintageLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float position, float startAngle, float endAngle, juce::Slider&)
{
    // A fresh KnobFace is built for each paint from the slider's current position and arc.
    KnobFace (juce::Rectangle<int> (x, y, width, height), position, startAngle, endAngle).draw (g);
}
