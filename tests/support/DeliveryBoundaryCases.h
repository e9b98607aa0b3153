#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The delivery rules at their edges, as every reader of a measurement must show them: the file
// table, the reports and tonnika-measure each check themselves against this one table.
namespace deliveryboundaries
{
    // Levels are given as the meter publishes them, in single precision: -24.05 is the float
    // nearest to it (-24.0499992...), which rounds to "-24.0".
    struct Case
    {
        const char* what;
        float integratedLufs;
        float truePeakDbtp;          // both channels
        double durationSeconds;
        double target, threshold;

        const char* integratedText;  // one decimal without a unit, or "-" for a missing level
        const char* truePeakText;
        const char* lengthText;      // minutes:seconds
        bool offTarget;
        bool overThreshold;
        const char* verdict;         // "PASS" or "CHECK"
    };

    inline const std::vector<Case>& cases()
    {
        static const std::vector<Case> all {
            { "on target",                 -14.0,  -1.0,  185.9, -14.0, -1.0, "-14.0", "-1.0", "3:05",  false, false, "PASS" },
            { "exactly 1.0 LU under",      -15.0,  -1.0,  185.9, -14.0, -1.0, "-15.0", "-1.0", "3:05",  false, false, "PASS" },
            { "exactly 1.0 LU over",       -13.0,  -1.0,  185.9, -14.0, -1.0, "-13.0", "-1.0", "3:05",  false, false, "PASS" },
            { "1.05 LU under",             -15.05f, -1.0,  185.9, -14.0, -1.0, "-15.1", "-1.0", "3:05",  true,  false, "CHECK" },
            { "1.05 LU over",              -12.95f, -1.0,  185.9, -14.0, -1.0, "-12.9", "-1.0", "3:05",  true,  false, "CHECK" },
            { "1.05 LU off another target", -24.05f, -2.0, 185.9, -23.0, -1.0, "-24.0", "-2.0", "3:05",  true,  false, "CHECK" },
            { "true peak at the threshold", -14.0, -1.0,  185.9, -14.0, -1.0, "-14.0", "-1.0", "3:05",  false, false, "PASS" },
            { "true peak 0.01 above",      -14.0,  -0.99f, 185.9, -14.0, -1.0, "-14.0", "-1.0", "3:05",  false, true,  "CHECK" },
            { "true peak above 0",         -14.0,  0.4f,   185.9, -14.0, -1.0, "-14.0", "0.4",  "3:05",  false, true,  "CHECK" },
            { "-190 is missing",           -190.0, -1.0,  185.9, -14.0, -1.0, "-",     "-1.0", "3:05",  false, false, "PASS" },
            { "just above -190",           -189.9f, -1.0,  185.9, -14.0, -1.0, "-189.9", "-1.0", "3:05", true,  false, "CHECK" },
            { "silence",                   -200.0, -200.0, 185.9, -14.0, -1.0, "-",    "-",    "3:05",  false, false, "PASS" },
            { "59.9 s",                    -14.0,  -1.0,  59.9,  -14.0, -1.0, "-14.0", "-1.0", "0:59",  false, false, "PASS" },
            { "3600 s",                    -14.0,  -1.0,  3600.0, -14.0, -1.0, "-14.0", "-1.0", "60:00", false, false, "PASS" },
            { "zero length",               -14.0,  -1.0,  0.0,   -14.0, -1.0, "-14.0", "-1.0", "0:00",  false, false, "PASS" },
        };
        return all;
    }

    // A level text as a reader with units shows it: "-14.0 LUFS", or the dash alone.
    inline juce::String withUnit (const char* text, const char* unit)
    {
        return juce::String (text) == "-" ? juce::String ("-") : juce::String (text) + unit;
    }
}
