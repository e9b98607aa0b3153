#pragma once

#include "pages/KeptTexts.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The time axis the Loudness and Levels pages share: which history entries fall into which plot
// column, where a moment is drawn, which moment a click means, how many entries lie up to the
// playhead, and the time labels under the plots. All in design units; pure arithmetic.
namespace timeaxis
{
    // The plot band: every time-based plot spans x 98 … 762, one column per design unit.
    constexpr float plotLeft = 98.0f;
    constexpr float plotRight = 762.0f;
    constexpr int plotColumns = 664;
    // A history holds one entry per 100 ms.
    constexpr double entrySeconds = 0.1;

    // How a history of n entries spreads over the 664 columns at one view.
    struct Columns
    {
        juce::int64 first = 0, span = 1, n = 0;

        // The entries [start, end) that column c holds; empty when the history ends before it.
        // When a column holds less than one entry, neighbouring columns repeat the same one.
        juce::Range<juce::int64> entries (int c) const noexcept;
        // The entry a single-entry sample of column c takes (the momentary trace): its first one.
        juce::int64 firstEntry (int c) const noexcept { return first + span * c / plotColumns; }
    };

    Columns columnsFor (int numEntries, float viewStart, float zoom) noexcept;

    // The stretch of the file in view, in seconds. Empty (start == end) without a measured record.
    struct Visible
    {
        double startSec = 0.0, endSec = 0.0;
        bool isEmpty() const noexcept { return ! (startSec < endSec); }
    };

    Visible visibleSeconds (float viewStart, float zoom, double durationSeconds) noexcept;

    // The one-unit column a moment is drawn at (98 ... 761), or nothing when it lies outside the view.
    std::optional<int> xForSeconds (double seconds, Visible) noexcept;

    // The moment under x (98 … 762), for a click that seeks.
    double secondsForX (float x, Visible) noexcept;

    // How many of n entries count as up to the playhead: all of them while the marker is off,
    // otherwise the entries whose start lies at or before the playhead (at least 1, at most n).
    int entriesUpToMarker (int numEntries, bool markerActive, double playheadSeconds) noexcept;

    // The entry the readings "at the playhead" show: the last one counted.
    int currentEntry (int count, int numEntries) noexcept;

    // The nine labels under a plot, their box tops at `top`; "0:00" throughout when nothing is shown.
    void paintTimeLabels (juce::Graphics&, Visible, float top, KeptTexts&);

    // The text of label i (0 … 8) and its box.
    juce::String labelText (int i, Visible);
    juce::Rectangle<float> labelBox (int i, float top) noexcept;
}
