#pragma once

#include <juce_core/juce_core.h>

// Numbers as scripts read them: the shortest text that reads back to exactly the same value.
// A level the meter computed in single precision is written as a float ("-20.642342"), so it
// carries no digits the measurement never had; a double keeps all the digits it needs.
// Negative zero is written as 0. Non-finite values have no text (an empty string).
namespace numbertext
{
    juce::String shortest (double value);
    juce::String shortest (float value);
}
