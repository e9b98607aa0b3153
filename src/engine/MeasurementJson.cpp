/*
 * Builds the measurement's JSON text by hand. Each double goes through one formatter that prints
 * 17 significant digits, enough to give a double back exactly, or null for NaN and infinities.
 * Strings go through jsonQuoted, and the optional history arrays use nine digits. Field order is
 * fixed, and the over count and image density close the object whether or not histories are asked
 * for.
 */
#include "engine/MeasurementJson.h"

#include <cmath>
#include <cstdio>

namespace
{
    // A 40-byte buffer holds any %g output of up to 17 digits with its sign, point and exponent.
    juce::String number (double value, int significantDigits = 17)
    {
        if (! std::isfinite (value))
            return "null";
        char text[40];
        std::snprintf (text, sizeof (text), "%.*g", significantDigits, value);
        return text;
    }

    // Histories hold single-precision values: nine digits give each one back exactly.
    juce::String floats (const juce::Array<float>& values)
    {
        juce::String out;
        // Twelve bytes per value is a size guess for digits, sign, exponent and comma; the string
        // still grows if the guess is short.
        out.preallocateBytes ((size_t) values.size() * 12 + 2);
        out << "[";
        for (int i = 0; i < values.size(); ++i)
            out << (i > 0 ? "," : "") << number (values[i], 9);
        return out << "]";
    }

    juce::String flag (bool value) { return value ? "true" : "false"; }
}

juce::String jsonQuoted (const juce::String& text)
{
    juce::String out ("\"");
    // Walks characters, not bytes, so a multi-byte UTF-8 character is appended whole.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;
            default:
                if (c < 0x20)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
        }
    }
    return out << "\"";
}

juce::String measurementToJson (const FileMeasurement& r, bool withHistories)
{
    juce::String out;
    out << "{\"path\":" << jsonQuoted (r.path)
        << ",\"fileName\":" << jsonQuoted (r.fileName)
        << ",\"sampleRate\":" << number (r.sampleRate)
        << ",\"channelsMeasured\":" << juce::String (r.channelsMeasured)
        << ",\"lengthInSamples\":" << juce::String (r.lengthInSamples)
        << ",\"durationSeconds\":" << number (r.durationSeconds)
        << ",\"measured\":" << flag (r.measured)
        << ",\"errorText\":" << jsonQuoted (r.errorText)
        << ",\"isMono\":" << flag (r.isMono)
        << ",\"integratedLufs\":" << number (r.integratedLufs)
        << ",\"loudnessRangeLu\":" << number (r.loudnessRangeLu)
        << ",\"hasLoudnessRange\":" << flag (r.hasLoudnessRange)
        << ",\"rangeLowLufs\":" << number (r.rangeLowLufs)
        << ",\"rangeHighLufs\":" << number (r.rangeHighLufs)
        << ",\"truePeakLeftDbtp\":" << number (r.truePeakLeftDbtp)
        << ",\"truePeakRightDbtp\":" << number (r.truePeakRightDbtp)
        << ",\"samplePeakMaxDbfs\":" << number (r.samplePeakMaxDbfs)
        << ",\"monoLossLu\":" << number (r.monoLossLu)
        << ",\"negativeCorrelationSeconds\":" << number (r.negativeCorrelationSeconds)
        << ",\"sideToMidRatio\":" << number (r.sideToMidRatio);

    if (withHistories)
    {
        out << ",\"momentaryHistory\":" << floats (r.momentaryHistory)
            << ",\"shortTermHistory\":" << floats (r.shortTermHistory)
            << ",\"correlationHistory\":" << floats (r.correlationHistory)
            << ",\"samplePeakLeftHistory\":" << floats (r.samplePeakLeftHistory)
            << ",\"samplePeakRightHistory\":" << floats (r.samplePeakRightHistory)
            << ",\"truePeakOvers\":[";
        // Each over is written as a two-element array, its time in seconds then its dBTP, for
        // example [12.3,0.52].
        for (int i = 0; i < r.truePeakOvers.size(); ++i)
            out << (i > 0 ? "," : "") << "[" << number (r.truePeakOvers[i].first) << ","
                << number (r.truePeakOvers[i].second) << "]";
        out << "]";
    }

    // The over count is written even without histories, so a caller gets the number without the
    // log.
    out << ",\"truePeakOverCount\":" << juce::String (r.truePeakOvers.size())
        << ",\"imageDensityMax\":" << juce::String ((juce::int64) r.imageDensityMax) << "}";
    return out;
}
