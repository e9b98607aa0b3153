#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>
#include <vector>

// The true peak of one channel to within a few hundredths of a dB of the band-limited peak (the
// peak of the ideal reconstruction of the samples), at any sample rate: 96-tap Kaiser-windowed sinc
// interpolation, flat to about 0.01 dB up to 0.48 of the sample rate, evaluated on a grid of 64
// points per sample and refined with a parabola through the highest three. Content closer to half
// the rate than that it does not follow; neither would any interpolator of a hundred taps.
//
// Interpolating everything that finely would cost many times the whole meter, so the search runs only
// where it can change the result: in stretches whose 4x peak (from the standard interpolator, given
// with the samples) comes within 1 dB of the highest peak found so far, and there only around the
// points that a short 4x interpolation of their own puts within 1 dB of it. A peak that a 4x
// interpolator reads more than 1 dB low (content within a few percent of half the sample rate, in a
// stretch where nothing else comes near) can be missed.
//
// Samples are held back until the interpolator's reach past them has arrived; finish() searches the
// last ones against silence after the file, as the first ones are searched against silence before it.
class PreciseTruePeak
{
public:
    static constexpr int halfLength = 48;      // taps either side of the interpolated point
    static constexpr int phases = 64;          // grid points per sample
    static constexpr double searchWithinDb = 1.0;

    PreciseTruePeak();

    // Back to a channel of which nothing has been seen.
    void reset();

    // The next samples of the channel, with the highest value (linear) the standard 4x interpolator
    // gave while they went in: the meter engine's block true-peak bound just after it processed them. The
    // interpolator runs a few samples behind its input; the search allows for that. A higher bound
    // only costs time.
    void add (const float* samples, int numSamples, double fourTimesBound);

    // Searches what is held back; nothing may be added afterwards.
    void finish();

    // The highest absolute band-limited value found (linear); 0 for silence.
    double highest() const noexcept { return top; }

    // What the search would find if it looked everywhere: the highest of every point of the fine grid
    // from the first sample to past the last, silence either side, refined with a parabola. Slow; for
    // the tests, which hold the search to it.
    static double highestEverywhere (const float* samples, int numSamples);

    // How much searching it took, for the benchmarks and the tests.
    struct Work
    {
        int64_t samples = 0;          // added
        int64_t searchedSamples = 0;  // in stretches that were searched
        int64_t candidates = 0;       // points whose short interpolation came near
        int64_t refined = 0;          // of them, followed to their peak
    };
    const Work& work() const noexcept { return done; }

    // A point of the quarter-sample grid: its position (4 * sample + point) and its magnitude.
    struct QuarterPoint
    {
        int64_t quarter;
        float value;
    };

private:
    static constexpr int reach = halfLength + 2;   // samples needed either side of a searched stretch

    struct Stretch
    {
        int length;
        double bound;
    };

    void searchReady (bool atEnd);
    void search (int64_t start, int length, double bound);
    void findCandidates (int64_t start, int length, double bound);
    double refine (int64_t quarter);
    double valueAt (int64_t position) const noexcept;   // position in 64ths of a sample, from the start of `held`

    std::vector<float> held;           // `reach` samples of context, the stretches waiting, what follows them
    int64_t waitingFrom = 0;           // index in `held` of the first sample not yet searched
    std::deque<Stretch> waiting;
    std::vector<QuarterPoint> candidates;   // positions from the start of `held`
    double top = 0.0;
    Work done;
};
