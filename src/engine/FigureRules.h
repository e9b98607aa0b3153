#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How each kind of figure is written for people and for programs: its unit, its decimals and when
// it has no value. The file table, the report columns and tonnika-measure's outputs all write a
// figure through its rule here, so the same level never reads differently in two places.
namespace figurerules
{
    enum class Style
    {
        fixed,            // the rule's decimals in fixed notation: "-14.0"
        signedFixed,      // the same with a sign in front of a positive value: "+6.0"
        minutesSeconds,   // whole seconds as m:ss
        whole             // an integer
    };

    struct Rule
    {
        const char* unit;    // "LUFS", "dBTP", ...; empty for a count
        int decimals;
        Style style;
        bool levelFloor;     // a level at or below -190 has no value (-200 marks it in the record)
    };

    inline constexpr Rule loudness { "LUFS", 1, Style::fixed, true };
    inline constexpr Rule truePeak { "dBTP", 1, Style::fixed, true };
    inline constexpr Rule samplePeak { "dBFS", 1, Style::fixed, true };
    inline constexpr Rule loudnessUnits { "LU", 1, Style::fixed, false };   // range, PLR, mono loss
    inline constexpr Rule gain { "dB", 1, Style::signedFixed, false };
    inline constexpr Rule length { "s", 0, Style::minutesSeconds, false };
    inline constexpr Rule seconds { "s", 1, Style::fixed, false };
    inline constexpr Rule sampleRate { "Hz", 0, Style::whole, false };
    inline constexpr Rule count { "", 0, Style::whole, false };
    inline constexpr Rule ratio { "", 2, Style::fixed, false };

    // The value when it has one by the rule: none for a missing level.
    std::optional<double> valueOf (const Rule&, double value) noexcept;

    // The value as people read it, without its unit: `dash` when it has none.
    juce::String text (const Rule&, std::optional<double> value, const juce::String& dash);
    juce::String text (const Rule&, double value, const juce::String& dash);

    // The same followed by a space and the unit; a missing value reads `dash` alone, or with the
    // unit after it when `unitWhenMissing` (as the report sheet writes it).
    juce::String withUnit (const Rule&, std::optional<double> value, const juce::String& dash,
                           bool unitWhenMissing = false);
    juce::String withUnit (const Rule&, double value, const juce::String& dash, bool unitWhenMissing = false);
}
