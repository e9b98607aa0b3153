/*
 * Formats a number with std::to_chars as the shortest text that reads back to the same value, and
 * returns empty text for a non-finite value.
 */
#include "measure/NumberText.h"

#include <charconv>
#include <cmath>

namespace numbertext
{
    namespace
    {
        template <typename Number>
        juce::String format (Number value)
        {
            if (! std::isfinite (value))
                return {};
            char text[48];
            // Adding zero turns -0 into +0, so it is written "0".
            const auto written = std::to_chars (text, text + sizeof (text), value + Number (0));
            return juce::String (text, (size_t) (written.ptr - text));
        }
    }

    juce::String shortest (double value) { return format (value); }
    juce::String shortest (float value) { return format (value); }
}
