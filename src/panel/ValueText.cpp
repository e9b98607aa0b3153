/*
 * Formats the value boxes' numbers with one decimal and a unit, and reads typed text back through
 * one shared filter that keeps only minus signs, digits and points before parsing.
 */
#include "panel/ValueText.h"

namespace valuetext
{
    using meterrules::oneDecimal;

    juce::String formatTarget (double lufs) { return oneDecimal (lufs) + " LUFS"; }
    juce::String formatThreshold (double dbtp) { return oneDecimal (dbtp) + " dBTP"; }

    namespace
    {
        struct Typed
        {
            bool hasDigit;
            double value;
        };

        Typed readTyped (const juce::String& typed)
        {
            const auto kept = typed.retainCharacters ("-0123456789.");
            if (! kept.containsAnyOf ("0123456789"))
                return { false, 0.0 };
            // E.g. "-14 LUFS" keeps "-14" and reads -14.0, while "abc" keeps no digit, so the
            // callers fall back to their defaults.
            return { true, (double) (float) kept.getDoubleValue() };
        }
    }

    double parseTarget (const juce::String& typed)
    {
        const auto t = readTyped (typed);
        return t.hasDigit ? t.value : defaultTarget;
    }

    double parseThreshold (const juce::String& typed)
    {
        const auto t = readTyped (typed);
        return t.hasDigit && t.value >= thresholdMin && t.value <= thresholdMax ? t.value : defaultThreshold;
    }
}
