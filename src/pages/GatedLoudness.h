#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Gated loudness (the two-stage gating of BS.1770: absolute at -70 LUFS, then relative at 10 LU
// below the mean of what passed) over the first n entries of a momentary history, for any n.
// The entries are turned into powers once, when the history is given, so a reading at the playhead
// costs one pass of additions and two logarithms however often it is asked for. The sums run in
// the same order as a plain two-pass computation, so the results are the same to the last bit.
class GatedLoudness
{
public:
    GatedLoudness() = default;
    // The history must outlive this object and stay unchanged (a finished record's does).
    explicit GatedLoudness (const juce::Array<float>& momentaryHistory);

    // -200 when n <= 0 or nothing passes the gates; n past the end means the whole history.
    double upTo (int n) const;

private:
    const float* entries = nullptr;
    int size = 0;
    std::vector<double> power;       // 10^(entry / 10) for entries above -70, 0 for the rest
    std::vector<double> prefixSum;   // sum of the first i powers
    std::vector<int> prefixCount;    // how many of the first i entries are above -70
    mutable int lastN = -1;
    mutable double lastResult = 0.0;
};
