/*
 * Checks how typed knob values are read and shown: a target reads its leading number with spaces
 * removed, keeps values outside the knob's range and falls back to -14; a threshold that is
 * unreadable or outside -6 to 0 becomes -0.3; both print with one decimal and a unit.
 */
#include "panel/ValueText.h"

#include <gtest/gtest.h>

using namespace valuetext;

TEST (ValueText, TypedTarget)
{
    const std::vector<std::pair<const char*, double>> cases {
        { "abc", -14.0 },
        { "", -14.0 },
        { "-", -14.0 },
        { ".", -14.0 },
        { "-16", -16.0 },
        { "-40", -40.0 },          // outside the knob's range, kept as typed
        { "-1-2", -1.0 },
        { "12 LUFS", 12.0 },
        { "-14.15", (double) -14.15f },
        { "-14.1", (double) -14.1f },
        { "- 23", -23.0 },         // the space goes first
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ (parseTarget (typed), expected) << typed;

    // The parsed values carry float precision: -14.15 comes back as the nearest float,
    // -14.149999618530273, not as the double -14.15.
    EXPECT_DOUBLE_EQ (parseTarget ("-14.15"), -14.149999618530273);
    EXPECT_DOUBLE_EQ (parseTarget ("-14.1"), -14.100000381469727);
}

TEST (ValueText, TypedThreshold)
{
    const std::vector<std::pair<const char*, double>> cases {
        { "abc", -0.3 },
        { "-7", -0.3 },            // out of range gives the default, not a clamp
        { "1", -0.3 },
        { "-6", -6.0 },
        { "0", 0.0 },
        { "-1.5 dBTP", -1.5 },
        { "-", -0.3 },
        { "-6.01", -0.3 },
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ (parseThreshold (typed), expected) << typed;
}

TEST (ValueText, Formatting)
{
    EXPECT_EQ (formatTarget (-14.0), "-14.0 LUFS");
    // That float lies just above -14.15, so rounding to one decimal gives -14.1.
    EXPECT_EQ (formatTarget ((double) -14.15f), "-14.1 LUFS");
    EXPECT_EQ (formatTarget (-40.0), "-40.0 LUFS");
    EXPECT_EQ (formatThreshold (-0.3), "-0.3 dBTP");
    EXPECT_EQ (formatThreshold (0.0), "0.0 dBTP");
    // A threshold typed as "-0" prints without a minus sign.
    EXPECT_EQ (formatThreshold (parseThreshold ("-0")), "0.0 dBTP");
    EXPECT_EQ (formatThreshold (-6.0), "-6.0 dBTP");
}
