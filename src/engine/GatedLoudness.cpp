/*
 * Bins every whole block once when built. upTo then gates from a histogram it fills in place,
 * keeping the count and the last answer, so a repeated or later n costs only the new blocks.
 */
#include "engine/GatedLoudness.h"

#include "engine/MeterEngine.h"

#include <algorithm>

GatedLoudness::GatedLoudness (const juce::Array<float>& history, int wholeBlocks)
{
    const auto n = std::clamp (wholeBlocks, 0, history.size());
    bins.reserve ((size_t) n);
    for (int i = 0; i < n; ++i)
        bins.push_back (MeterEngine::histogramBin (history[i]));
}

double GatedLoudness::upTo (int n) const
{
    n = std::min (n, (int) bins.size());
    if (n <= 0)
        return MeterEngine::missingLevel;
    if (n == lastN)
        return lastResult;

    if (histogram.empty())
        histogram.assign ((size_t) MeterEngine::histogramBins, 0u);
    // Counts are never taken out, so a step back empties the histogram and recounts from the first
    // block.
    if (n < counted)
    {
        std::fill (histogram.begin(), histogram.end(), 0u);
        counted = 0;
    }
    for (; counted < n; ++counted)
        if (const auto bin = bins[(size_t) counted]; bin >= 0)
            ++histogram[(size_t) bin];

    lastN = n;
    // In single precision, as the meter publishes the record's figure.
    lastResult = (float) MeterEngine::integratedFromHistogram (histogram.data());
    return lastResult;
}
