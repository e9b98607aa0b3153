#include "pages/TimeAxis.h"

#include "engine/MeterRules.h"
#include "pages/PageColours.h"

#include <cmath>

namespace timeaxis
{
    juce::Range<juce::int64> Columns::entries (int c) const noexcept
    {
        const auto a = first + span * c / plotColumns;
        const auto b = juce::jmax (first + span * (c + 1) / plotColumns, a + 1);
        if (a >= n)
            return {};
        return { a, juce::jmin (b, n) };
    }

    Columns columnsFor (int numEntries, float viewStart, float zoom) noexcept
    {
        // Single precision on purpose: the columns must land where they always have.
        const auto n = (float) numEntries;
        const auto first = (juce::int64) (n * viewStart);
        const auto last = (juce::int64) std::ceil ((viewStart + 1.0f / zoom) * n);
        const auto end = juce::jmax (first + 1, last);
        return { first, end - first, (juce::int64) juce::jmax (0, numEntries) };
    }

    Visible visibleSeconds (float viewStart, float zoom, double durationSeconds) noexcept
    {
        return { (double) viewStart * durationSeconds, ((double) viewStart + 1.0 / (double) zoom) * durationSeconds };
    }

    std::optional<int> xForSeconds (double seconds, Visible v) noexcept
    {
        if (v.isEmpty() || seconds < v.startSec || seconds > v.endSec)
            return {};
        const auto r = (float) ((seconds - v.startSec) / (v.endSec - v.startSec));
        // The view's very end falls on the plot's right edge, outside its last column: it is drawn in
        // that column, where the chart's clip still shows it.
        return std::min ((int) (plotLeft + (float) plotColumns * r), (int) plotRight - 1);
    }

    double secondsForX (float x, Visible v) noexcept
    {
        return v.startSec + (double) (x - plotLeft) / plotColumns * (v.endSec - v.startSec);
    }

    int entriesUpToMarker (int numEntries, bool markerActive, double playheadSeconds) noexcept
    {
        if (! markerActive)
            return numEntries;
        // The division, not a product with 10: 0.3 / 0.1 is just under 3, so a playhead standing
        // exactly on 0.3 s counts three entries.
        const auto count = 1.0 + std::trunc (playheadSeconds / entrySeconds);
        return (int) juce::jlimit (1.0, (double) juce::jmax (1, numEntries), count);
    }

    int currentEntry (int count, int numEntries) noexcept
    {
        return juce::jmax (0, juce::jmin (count, numEntries) - 1);
    }

    juce::String labelText (int i, Visible v)
    {
        return meterrules::minutesSeconds (v.startSec + i * (v.endSec - v.startSec) * 0.125);
    }

    juce::Rectangle<float> labelBox (int i, float top) noexcept
    {
        return { (float) ((int) (plotLeft + (float) i * 83.0f) - 24), top, 48.0f, 11.0f };
    }

    void paintTimeLabels (juce::Graphics& g, Visible v, float top, KeptTexts& texts)
    {
        for (int i = 0; i <= 8; ++i)
        {
            const auto justification = i == 0 ? juce::Justification::centredLeft
                                     : i == 8 ? juce::Justification::centredRight
                                              : juce::Justification::centred;
            texts.draw (g, labelText (i, v), labelBox (i, top), 8.0f, false, justification, pagecolours::ink.withAlpha (0.55f));
        }
    }
}
