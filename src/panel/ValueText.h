#pragma once

#include "engine/MeterRules.h"

#include <juce_core/juce_core.h>

// The loudness target and true-peak threshold as the value boxes show and read them.
namespace valuetext
{
    using meterrules::defaultTarget;
    using meterrules::defaultThreshold;
    using meterrules::thresholdMin;
    using meterrules::thresholdMax;
    constexpr double targetKnobMin = -30.0;
    constexpr double targetKnobMax = -6.0;

    // "-14.0 LUFS", "-0.3 dBTP".
    juce::String formatTarget (double lufs);
    juce::String formatThreshold (double dbtp);

    // What a typed target means: the number in the text (letters and spaces dropped first),
    // rounded to single precision; the default when the text holds no digit.
    double parseTarget (const juce::String& typed);

    // The same for the threshold; a number outside -6..0 gives the default rather than a clamp,
    // since a typing slip there would silently loosen the limit.
    double parseThreshold (const juce::String& typed);
}
