#include "help/HelpContainer.h"

namespace
{
    const juce::Colour background { 0xff2a2a2a };
    const juce::Colour textColour { 0xffc8c0a8 };
    const juce::Colour buttonColour { 0xff363636 };
    const juce::Colour buttonText { 0xffd4a862 };
    constexpr int stripHeight = 26;
    constexpr int scrollPastSection = 3000;
}

HelpContainer::HelpContainer (const juce::String& text, const std::vector<Section>& sections)
{
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (true);
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setFont (juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain)));
    // Laid out at no width, word wrap would break the text after every character, which takes
    // seconds; the window's size comes later, so lay it out at that size from the start.
    editor.setSize (defaultWidth, defaultHeight - stripHeight);
    editor.setText (text, false);
    editor.applyFontToAllText (editor.getFont());
    addAndMakeVisible (editor);

    for (size_t i = 0; i < sections.size(); ++i)
    {
        offsets.add (juce::jmax (0, text.indexOf (sections[i].heading)));

        auto* button = buttons.add (new juce::TextButton (sections[i].title));
        button->setColour (juce::TextButton::buttonColourId, buttonColour);
        button->setColour (juce::TextButton::textColourOffId, buttonText);
        button->onClick = [this, i] { jumpTo ((int) i); };
        addAndMakeVisible (button);
    }
}

void HelpContainer::paint (juce::Graphics& g)
{
    // The editor's background a step darker: 1 / 1.15 of each of red, green and blue.
    const auto darker = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.86956525f); };
    g.fillAll (juce::Colour (darker (background.getRed()), darker (background.getGreen()), darker (background.getBlue())));
}

void HelpContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmin (stripHeight, h);
    editor.setBounds (0, s, w, h - s);

    const auto n = buttons.size();
    if (n == 0)
        return;

    int x = 0;
    for (auto* button : buttons)
    {
        const auto d = juce::jmin (w / n, w - x);
        button->setBounds (x + 1, 1, d < 3 ? 0 : d - 2, juce::jmax (0, s - 2));
        x += d;
    }
}

void HelpContainer::jumpTo (int section)
{
    if (! juce::isPositiveAndBelow (section, offsets.size()))
        return;

    const auto o = offsets[section];
    const auto text = editor.getText();

    // Past the section first, then back: the view scrolls back just far enough for the
    // heading to end up near its top.
    editor.setCaretPosition (juce::jmin (o + scrollPastSection, text.length()));
    editor.setCaretPosition (o);

    auto e = text.indexOf (o + 1, "\n");
    if (e < 0)
        e = o + 30;
    editor.setHighlightedRegion ({ o, juce::jmax (o, e) });
    editor.grabKeyboardFocus();
}
