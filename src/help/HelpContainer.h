#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The help window's content: the manual in a read-only monospaced text view, under a row of
// buttons that jump to its sections.
class HelpContainer : public juce::Component
{
public:
    struct Section
    {
        juce::String title;     // the button's text
        juce::String heading;   // looked up with its surrounding newlines, e.g. "\nFILES\n"
    };

    HelpContainer (const juce::String& text, const std::vector<Section>& sections);

    // The size the help window gives it.
    static constexpr int defaultWidth = 660, defaultHeight = 700;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Scrolls the section's heading near the top of the view, highlights the newline before it
    // and the heading line, and gives the text view the keyboard focus.
    void jumpTo (int section);

    // Where each section's heading starts (its leading newline); 0 for a heading the text lacks.
    const juce::Array<int>& getSectionOffsets() const noexcept { return offsets; }

    juce::TextEditor& getEditor() noexcept { return editor; }
    juce::TextButton* getSectionButton (int section) const { return buttons[section]; }
    int getNumSections() const noexcept { return buttons.size(); }

private:
    juce::TextEditor editor;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Array<int> offsets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpContainer)
};
