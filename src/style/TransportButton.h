#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A playhead button: rewind, stop, or play/pause. Clicking is the framework button's; the
// toggle state draws the face green (the panel turns it on while the playhead runs).
class TransportButton : public juce::Button
{
public:
    enum Kind
    {
        rewind = 0,
        stop = 1,
        play = 2,
        pause = 3
    };

    explicit TransportButton (int kind, const juce::String& name = {});

    // Repaints when the kind changes; any other number draws the rewind glyph.
    void setKind (int newKind);
    int getKind() const noexcept { return kind; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportButton)
};
