#pragma once

#include "help/HelpContainer.h"

// The manual's window, one at a time. The window deletes itself when the user closes it (close
// button or Escape); this holds only a safe pointer to it, which turns null then. The owner
// closes it before the look-and-feel it draws with goes away.
class HelpWindow
{
public:
    HelpWindow() = default;
    ~HelpWindow();

    // Opens the manual in a new window, centred on the screen, or brings the open one to the
    // front with the keyboard focus, keeping its scroll position and size.
    void show();

    // Deletes the window now, if there is one.
    void close();

    bool isOpen() const { return window != nullptr; }
    juce::DialogWindow* getWindow() const { return window.getComponent(); }
    HelpContainer* getContainer() const;

    static constexpr int width = HelpContainer::defaultWidth, height = HelpContainer::defaultHeight;

private:
    juce::Component::SafePointer<juce::DialogWindow> window;

    JUCE_DECLARE_NON_COPYABLE (HelpWindow)
};
