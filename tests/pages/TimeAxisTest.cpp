#include "pages/TimeAxis.h"

#include <gtest/gtest.h>

using timeaxis::Visible;

TEST (TimeAxis, ColumnsSpreadEntriesAndRepeatWhenThereAreFewerThanColumns)
{
    struct Case { int n; float viewStart, zoom; int column; juce::int64 start, end; };
    const Case cases[] = {
        // 10 entries over 664 columns: each entry fills about 66 columns, so neighbours repeat it.
        { 10, 0.0f, 1.0f, 0, 0, 1 },
        { 10, 0.0f, 1.0f, 66, 0, 1 },
        { 10, 0.0f, 1.0f, 67, 1, 2 },
        { 10, 0.0f, 1.0f, 663, 9, 10 },
        // 1328 entries: two per column.
        { 1328, 0.0f, 1.0f, 0, 0, 2 },
        { 1328, 0.0f, 1.0f, 663, 1326, 1328 },
        // 108,000 entries (3 hours): column c holds entries 162.65 c … 162.65 (c + 1).
        { 108000, 0.0f, 1.0f, 0, 0, 162 },
        { 108000, 0.0f, 1.0f, 1, 162, 325 },
        { 108000, 0.0f, 1.0f, 663, 107837, 108000 },
        // Zoomed 4x on the second quarter of 1000 entries: 250 … 500.
        { 1000, 0.25f, 4.0f, 0, 250, 251 },
        { 1000, 0.25f, 4.0f, 663, 499, 500 },
    };
    for (const auto& c : cases)
    {
        const auto columns = timeaxis::columnsFor (c.n, c.viewStart, c.zoom);
        const auto span = columns.entries (c.column);
        EXPECT_EQ (span.getStart(), c.start) << c.n << " entries, column " << c.column;
        EXPECT_EQ (span.getEnd(), c.end) << c.n << " entries, column " << c.column;
    }
}

TEST (TimeAxis, AnEmptyHistoryFillsNoColumnAndEveryEntryIsDrawnOnce)
{
    const auto none = timeaxis::columnsFor (0, 0.0f, 1.0f);
    for (int c = 0; c < timeaxis::plotColumns; ++c)
        ASSERT_TRUE (none.entries (c).isEmpty()) << c;

    // At full view the columns cover the whole history without gaps.
    for (int n : { 1, 7, 663, 664, 665, 1801, 108000 })
    {
        const auto columns = timeaxis::columnsFor (n, 0.0f, 1.0f);
        juce::int64 reached = 0;
        for (int c = 0; c < timeaxis::plotColumns; ++c)
        {
            const auto span = columns.entries (c);
            ASSERT_FALSE (span.isEmpty()) << n << " entries, column " << c;
            ASSERT_LE (span.getStart(), reached) << n << " entries, column " << c;
            reached = juce::jmax (reached, span.getEnd());
        }
        EXPECT_EQ (reached, n);
    }
}

TEST (TimeAxis, SecondsMapToColumnsOnlyInsideTheView)
{
    const Visible whole { 0.0, 180.0 };
    EXPECT_EQ (timeaxis::xForSeconds (0.0, whole), 98);
    EXPECT_EQ (timeaxis::xForSeconds (90.0, whole), 430);
    EXPECT_EQ (timeaxis::xForSeconds (180.0, whole), 761);     // the end: the last column, inside the plot
    EXPECT_EQ (timeaxis::xForSeconds (179.9, whole), 761);
    EXPECT_EQ (timeaxis::xForSeconds (61.0, whole), 323);    // 98 + 225.02
    EXPECT_FALSE (timeaxis::xForSeconds (180.01, whole).has_value());
    EXPECT_FALSE (timeaxis::xForSeconds (-0.01, whole).has_value());
    // Nothing is drawn on an empty view (no record).
    EXPECT_FALSE (timeaxis::xForSeconds (0.0, Visible {}).has_value());

    const auto zoomed = timeaxis::visibleSeconds (0.25f, 4.0f, 180.0);
    EXPECT_DOUBLE_EQ (zoomed.startSec, 45.0);
    EXPECT_DOUBLE_EQ (zoomed.endSec, 90.0);
    EXPECT_FALSE (timeaxis::xForSeconds (30.0, zoomed).has_value());

    // A click goes back to the moment under it.
    EXPECT_DOUBLE_EQ (timeaxis::secondsForX (98.0f, zoomed), 45.0);
    EXPECT_DOUBLE_EQ (timeaxis::secondsForX (762.0f, zoomed), 90.0);
    EXPECT_DOUBLE_EQ (timeaxis::secondsForX (430.0f, whole), 90.0);
}

TEST (TimeAxis, EntriesUpToTheMarkerCountWholeBlocksStartedAtOrBeforeIt)
{
    struct Case { int n; bool active; double seconds; int count; int current; };
    const Case cases[] = {
        { 1800, false, 12.36, 1800, 1799 },   // marker off: the whole history, the last entry
        { 1800, true, 0.0, 1, 0 },
        { 1800, true, 0.05, 1, 0 },
        { 1800, true, 0.3, 3, 2 },            // 0.3 / 0.1 is just under 3
        { 1800, true, 12.36, 124, 123 },
        { 1800, true, 180.0, 1800, 1799 },    // beyond the history: clamped to it
        { 1800, true, 5000.0, 1800, 1799 },
        { 0, true, 3.0, 1, 0 },               // an empty history still counts one
        { 0, false, 3.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto count = timeaxis::entriesUpToMarker (c.n, c.active, c.seconds);
        EXPECT_EQ (count, c.count) << c.n << " entries at " << c.seconds << " s, marker " << c.active;
        EXPECT_EQ (timeaxis::currentEntry (count, c.n), c.current) << c.n << " entries at " << c.seconds;
    }
}

TEST (TimeAxis, TimeLabelsSpreadTheViewInEighthsInMinutesAndSeconds)
{
    // A file of 75:03 labels its end in minutes beyond 59.
    const Visible long_ { 0.0, 4503.0 };
    EXPECT_EQ (timeaxis::labelText (0, long_), "0:00");
    EXPECT_EQ (timeaxis::labelText (4, long_), "37:31");
    EXPECT_EQ (timeaxis::labelText (8, long_), "75:03");

    const Visible zoomed { 45.0, 90.0 };
    EXPECT_EQ (timeaxis::labelText (0, zoomed), "0:45");
    EXPECT_EQ (timeaxis::labelText (1, zoomed), "0:50");     // 50.625 truncated
    EXPECT_EQ (timeaxis::labelText (8, zoomed), "1:30");

    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ (timeaxis::labelText (i, Visible {}), "0:00") << "no record, label " << i;

    // Boxes 48 wide, centred on the eighths of the band.
    EXPECT_EQ (timeaxis::labelBox (0, 285.0f), juce::Rectangle<float> (74.0f, 285.0f, 48.0f, 11.0f));
    EXPECT_EQ (timeaxis::labelBox (1, 285.0f).getX(), 157.0f);
    EXPECT_EQ (timeaxis::labelBox (8, 414.0f), juce::Rectangle<float> (738.0f, 414.0f, 48.0f, 11.0f));
}
