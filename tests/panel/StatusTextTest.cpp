#include "panel/StatusText.h"

#include <gtest/gtest.h>

TEST (StatusText, AcrossBatches)
{
    // The running count is of finished files: several are measured at once, and a finished one
    // may still wait for its row.
    struct Case { bool running; int rows, finished, queued; const char* text; };
    const std::vector<Case> cases {
        { false, 0, 0, 0, "No files loaded." },
        // a batch of three
        { true, 0, 0, 3, "Measuring 0 of 3..." },
        { true, 1, 1, 3, "Measuring 1 of 3..." },
        { true, 1, 2, 3, "Measuring 2 of 3..." },     // the third finished first and waits for the second
        { false, 3, 3, 3, "3 files measured." },
        // two more after it ended: the counts continue
        { true, 3, 3, 5, "Measuring 3 of 5..." },
        // four more joining a running batch of three
        { true, 1, 1, 7, "Measuring 1 of 7..." },
        { true, 0, 0, 1, "Measuring 0 of 1..." },
        { false, 1, 1, 1, "1 file measured." },
        { false, 12, 12, 12, "12 files measured." },
        // rows removed while counts stay
        { false, 2, 5, 5, "2 files measured." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (statusText (c.running, c.rows, c.finished, c.queued), juce::String (c.text)) << c.text;
}
