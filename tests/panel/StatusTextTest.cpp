#include "panel/StatusText.h"

#include <gtest/gtest.h>

TEST (StatusText, AcrossBatches)
{
    struct Case { bool running; int rows, measured, queued; const char* text; };
    const std::vector<Case> cases {
        { false, 0, 0, 0, "No files loaded." },
        // a batch of three
        { true, 0, 0, 3, "Measuring 1 of 3..." },
        { true, 1, 1, 3, "Measuring 2 of 3..." },
        { true, 2, 2, 3, "Measuring 3 of 3..." },
        { false, 3, 3, 3, "3 files measured." },
        // two more after it ended: the counts continue
        { true, 3, 3, 5, "Measuring 4 of 5..." },
        // four more joining a running batch of three
        { true, 1, 1, 7, "Measuring 2 of 7..." },
        { true, 0, 0, 1, "Measuring 1 of 1..." },
        { false, 1, 1, 1, "1 file measured." },
        { false, 12, 12, 12, "12 files measured." },
        // rows removed while counts stay
        { false, 2, 5, 5, "2 files measured." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (statusText (c.running, c.rows, c.measured, c.queued), juce::String (c.text)) << c.text;
}
