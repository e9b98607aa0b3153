// How each kind of figure is written for people: decimals, sign, unit and the dash of a missing one.

#include "engine/FigureRules.h"

#include <gtest/gtest.h>

TEST (FigureRules, EachKindOfFigure)
{
    using namespace figurerules;
    const struct
    {
        const Rule& rule;
        std::optional<double> value;
        const char* text;       // with "-" for a missing value
        const char* withUnits;  // the same with its unit, "--" and the unit for a missing one
    } cases[] {
        { loudness, -14.04, "-14.0", "-14.0 LUFS" },
        { loudness, -14.05f, "-14.1", "-14.1 LUFS" },        // the float a meter gives is a hair below -14.05
        { loudness, -190.0, "-", "-- LUFS" },                // at the floor: no value
        { loudness, -189.9, "-189.9", "-189.9 LUFS" },
        { truePeak, 0.04, "0.0", "0.0 dBTP" },
        { truePeak, -0.0, "0.0", "0.0 dBTP" },
        { samplePeak, -200.0, "-", "-- dBFS" },
        { loudnessUnits, std::nullopt, "-", "-- LU" },      // a range that was not given
        { loudnessUnits, 7.26, "7.3", "7.3 LU" },
        { gain, 6.0, "+6.0", "+6.0 dB" },
        { gain, -4.46, "-4.5", "-4.5 dB" },
        { gain, -0.04, "0.0", "0.0 dB" },
        { gain, -200.0, "-200.0", "-200.0 dB" },             // a gain is no level: no floor
        { length, 185.9, "3:05", "3:05 s" },
        { count, 3.0, "3", "3" },
        { sampleRate, 44100.0, "44100", "44100 Hz" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (text (c.rule, c.value, "-"), c.text);
        EXPECT_EQ (withUnit (c.rule, c.value, "--", true), c.withUnits);
        if (c.value)
        {
            EXPECT_EQ (valueOf (c.rule, *c.value).has_value(), juce::String (c.text) != "-");
        }
    }
    EXPECT_EQ (withUnit (loudness, -200.0, "-"), "-");   // the file table's dash stands alone
}
