/*
 * Writes a figure through its Rule. A missing value, or a floored level that meterrules::isMissing
 * rejects, becomes the caller's dash. Otherwise the style picks m:ss, a rounded integer or fixed
 * decimals, and signedFixed adds a plus. The double overloads only wrap the value in an optional,
 * and withUnit builds on text, adding the unit after a space.
 */
#include "engine/FigureRules.h"

#include "engine/MeterRules.h"

namespace figurerules
{
    std::optional<double> valueOf (const Rule& rule, double value) noexcept
    {
        if (rule.levelFloor && meterrules::isMissing (value))
            return std::nullopt;
        return value;
    }

    juce::String text (const Rule& rule, std::optional<double> value, const juce::String& dash)
    {
        if (! value || (rule.levelFloor && meterrules::isMissing (*value)))
            return dash;
        switch (rule.style)
        {
            case Style::minutesSeconds: return meterrules::minutesSeconds (*value);
            // llround rounds halves away from zero, so 44100.5 Hz is written 44101.
            case Style::whole:          return juce::String ((juce::int64) std::llround (*value));
            case Style::fixed:
            case Style::signedFixed:    break;
        }
        // Adding 0.0 turns -0.0 into 0.0; the rounding itself is the framework's fixed notation.
        const auto digits = juce::String (*value + 0.0, rule.decimals);
        if (rule.style == Style::fixed)
            return digits;
        // A gain is signed, except one that rounds to nothing either way.
        if (! digits.containsAnyOf ("123456789"))
            return digits.trimCharactersAtStart ("-");
        // 6.0 becomes "+6.0"; "-3.5" already carries its sign and is kept.
        return digits.startsWithChar ('-') ? digits : "+" + digits;
    }

    juce::String text (const Rule& rule, double value, const juce::String& dash)
    {
        return text (rule, std::optional<double> (value), dash);
    }

    juce::String withUnit (const Rule& rule, std::optional<double> value, const juce::String& dash, bool unitWhenMissing)
    {
        const auto digits = text (rule, value, dash);
        const bool missing = ! value || (rule.levelFloor && meterrules::isMissing (*value));
        // Count and ratio have an empty unit, so they never get a trailing space; a missing figure
        // keeps its unit only when the caller asks for it.
        if (juce::String (rule.unit).isEmpty() || (missing && ! unitWhenMissing))
            return digits;
        return digits + " " + rule.unit;
    }

    juce::String withUnit (const Rule& rule, double value, const juce::String& dash, bool unitWhenMissing)
    {
        return withUnit (rule, std::optional<double> (value), dash, unitWhenMissing);
    }
}
