#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Gated integrated loudness over the first n blocks of a momentary history, for any n: the meter's
// own gating (the blocks binned as the meter bins them, then its two gates), so that a reading up to
// the last whole block is the record's integrated loudness to the last bit. Walking forward adds
// only the new blocks; going back starts again from the beginning.
class GatedLoudness
{
public:
    GatedLoudness() = default;

    // One entry per 100 ms block; only the first `wholeBlocks` are gated (a shorter last block only
    // repeats the reading before it). The history need not outlive this object.
    GatedLoudness (const juce::Array<float>& momentaryHistory, int wholeBlocks);

    // -200 when n <= 0 or nothing passes the gates; n past the whole blocks means all of them.
    // Single precision, like every reading of the meter.
    double upTo (int n) const;

private:
    std::vector<int> bins;                 // each whole block's histogram bin, -1 when it is gated out
    mutable std::vector<uint32_t> histogram;
    mutable int counted = 0;               // blocks in the histogram, from the first
    mutable int lastN = -1;
    mutable double lastResult = 0.0;
};
