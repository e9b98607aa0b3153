#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small triangle in the panel's bottom-right corner that opens the size menu.
// onClick runs on every mouse release that began on it, wherever the pointer is then.
class ResizeButton : public juce::Component
{
public:
    ResizeButton() = default;

    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeButton)
};
