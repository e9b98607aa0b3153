/*
 * Computes two-stage gated loudness over any leading part of a momentary history. The constructor
 * converts every entry that passes the absolute gate to power once and builds running sums and
 * counts of those powers, so upTo reads the relative gate's mean straight from the prefix arrays.
 * Only the second pass, which keeps entries above both gates, loops over the entries at each call.
 * The last answer is cached, so asking again for the same n costs nothing.
 */
#include "pages/GatedLoudness.h"

#include "engine/FileMeasurement.h"

#include <cmath>

namespace
{
    constexpr float absoluteGate = -70.0f;
}

GatedLoudness::GatedLoudness (const juce::Array<float>& history)
    : entries (history.begin()), size (history.size())
{
    power.resize ((size_t) size);
    prefixSum.resize ((size_t) size + 1);
    prefixCount.resize ((size_t) size + 1);

    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < size; ++i)
    {
        if (entries[i] > absoluteGate)
        {
            // Entries at or below the gate keep the zero the resize gave them, so they add nothing
            // to the sums.
            power[(size_t) i] = std::pow (10.0, entries[i] / 10.0);
            sum += power[(size_t) i];
            ++count;
        }
        prefixSum[(size_t) i + 1] = sum;
        prefixCount[(size_t) i + 1] = count;
    }
}

double GatedLoudness::upTo (int n) const
{
    n = juce::jmin (n, size);
    if (n <= 0)
        return FileMeasurement::missingLevel;
    // The cache is checked only after n is clamped, so every n past the end shares one entry.
    if (n == lastN)
        return lastResult;

    double result = FileMeasurement::missingLevel;
    if (const auto counted = prefixCount[(size_t) n]; counted > 0)
    {
        // Example: entries -20 and -80; only -20 passes, so the mean is 0.01, the relative gate is
        // -30, -20 passes it too, and the result is -20.
        const auto relativeGate = 10.0 * std::log10 (prefixSum[(size_t) n] / counted) - 10.0;

        double gatedSum = 0.0;
        int passed = 0;
        for (int i = 0; i < n; ++i)
            if (entries[i] > absoluteGate && entries[i] > relativeGate)
            {
                gatedSum += power[(size_t) i];
                ++passed;
            }
        if (passed > 0)
            result = 10.0 * std::log10 (gatedSum / passed);
    }

    lastN = n;
    lastResult = result;
    return result;
}
