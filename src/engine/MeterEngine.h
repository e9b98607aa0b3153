#pragma once

#include "engine/MeterReadings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The per-file DSP for one or two channels at one sample rate: BS.1770 loudness with
// histogram gating and loudness range, sample and 4x true peak, phase correlation.
// All storage is allocated on construction; nothing is allocated while processing.
class MeterEngine
{
public:
    static constexpr int histogramBins = 9001;     // 0.01 LU bins from -70 LUFS; the last one holds +20 and above
    static constexpr int powerRingSize = 30;       // sub-blocks in the 3 s short-term window
    static constexpr int momentarySubBlocks = 4;   // sub-blocks in the 400 ms momentary window
    static constexpr uint64_t rangeValuesNeeded = 600;   // short-term values past the -70 gate for a valid range
    static constexpr double absoluteGateLufs = -70.0;   // a block passes when it is louder than this
    static constexpr double missingLevel = -200.0;
    static constexpr double loudnessOffset = -0.691;    // LUFS of a mean square power of 1 is this

    // Loudness of a mean K-weighted power, -200 for a power that is not positive; and back
    // (0 for a missing level).
    static double powerToLufs (double meanPower) noexcept;
    static double lufsToPower (double lufs) noexcept;

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // The two K-weighting sections (high-frequency shelf, then high-pass) for a sample rate.
    static void kWeighting (double sampleRate, Biquad& shelf, Biquad& highPass) noexcept;

    // The histogram bin for a loudness value, or -1 when it does not pass the absolute gate (at or
    // below -70, or not a number). Every gated reading bins its blocks here: the meter's, the
    // pages' reading up to the marker and an album's.
    static int histogramBin (double lufs) noexcept;
    static double binCentre (int bin) noexcept { return (bin + 0.5) * 0.01 - 70.0; }

    // Gated integrated loudness from a momentary histogram of histogramBins counts; -200 when nothing passes.
    static double integratedFromHistogram (const uint32_t* bins) noexcept;

    struct Range
    {
        double rangeLu = 0.0;
        double lowLufs = missingLevel;    // 10th percentile
        double highLufs = missingLevel;   // 95th percentile
    };
    // Loudness range from a short-term histogram holding `count` values.
    static Range rangeFromHistogram (const uint32_t* bins, uint64_t count) noexcept;

    MeterEngine();

    // channels is 1 or 2. Sets up the filters for the rate and empties every state.
    // A loudness-only engine (the mono sum's) skips the peaks and the correlation, which nobody reads.
    void prepare (double sampleRate, int channels, bool loudnessOnly = false);

    // channelData holds two pointers (the same one twice for one channel); channels above 2 count as 2.
    // Updates the per-block readings: momentary, short-term, block peaks, true peaks, correlation.
    void processBlock (const float* const* channelData, int channels, int numSamples, MeterReadings& readings);

    // processBlock in three steps, for a caller that reads one block in several pieces.
    void beginBlock() noexcept;
    void process (const float* const* channelData, int numSamples) noexcept;
    void endBlock (MeterReadings& readings) const noexcept;

    // Runs a two-channel engine on the samples and a one-channel engine (prepared for the same rate)
    // on their half-sum, formed per sample in single precision, K-weighting all three signals side by
    // side. Gives the same readings as process() on each engine with the half-sum as the mono input.
    static void processWithMonoSum (MeterEngine& stereo, MeterEngine& monoSum,
                                    const float* const* channelData, int numSamples) noexcept;

    // Integrated loudness and loudness range. They need a pass over the histograms, and depend on
    // nothing else, so the driver asks for them once, after the last block.
    void computeGatedReadings (MeterReadings& readings) const;

    // The highest 4x interpolated value (linear) of a channel so far in the file: what a finer
    // true-peak search needs to beat.
    double truePeakSoFar (int channel) const noexcept { return truePeakHighest[(size_t) channel]; }

    // At least the highest 4x interpolated value (linear) of a channel since beginBlock(), and never
    // above the highest so far: where a finer true-peak search is worth running. Exact without the
    // shortcuts; with them, the parts passed over count with what they could at most hold.
    double blockTruePeakBound (int channel) const noexcept { return blockTruePeakMost[(size_t) channel]; }

    // A channel's mean square after K-weighting over the last completed sub-block (0 before the first).
    double lastSubBlockPower (int channel) const noexcept { return lastChannelPower[(size_t) channel]; }

    // Enters one completed sub-block's power measured elsewhere (a weighted sum over more channels
    // than one engine takes), gated and windowed exactly as the engine's own.
    void addSubBlockPower (double power) noexcept;

    const uint32_t* momentaryHistogram() const noexcept { return momentaryBins.data(); }
    const uint32_t* shortTermHistogram() const noexcept { return shortTermBins.data(); }
    uint64_t shortTermCount() const noexcept { return shortTermValues; }

    // The vector kernels run where the processor has them (AVX2 with FMA); the portable ones
    // otherwise. Tests switch between them to compare the two.
    static bool vectorKernelsAvailable() noexcept;
    static void useVectorKernels (bool shouldUse) noexcept;

    // The engine passes over work whose outcome is known: true-peak stretches too quiet to raise the
    // highest peak so far, and the filters' decay in digital silence once it no longer changes
    // anything. The readings are the same to the last bit either way; tests switch it off to show it.
    static void useShortcuts (bool shouldUse) noexcept;

private:
    static constexpr int tpTaps = 12;
    static constexpr int history = tpTaps - 1;   // input samples the interpolator looks back
    static constexpr int chunkSize = 1024;

    static void processSegment (MeterEngine& engine, MeterEngine* monoSum, const float* const* channelData,
                                int offset, int numSamples) noexcept;
    void countSamples (int numSamples) noexcept;
    void completeSubBlock() noexcept;
    double windowLoudness (int subBlocks) const noexcept;

    int numChannels = 1;
    bool loudnessOnly = false;
    double rate = 48000.0;

    // Loudness. Per channel: the two sections' states (x1, x2, y1, y2) and the sub-block's energy.
    Biquad shelf, highPass;
    std::array<std::array<double, 4>, 2> shelfState {}, highPassState {};
    std::array<double, 2> channelEnergy {};
    std::array<double, 2> lastChannelPower {};
    int subBlockLength = 4800;
    int subBlockFill = 0;
    std::array<double, powerRingSize> powerRing {};
    int ringNext = 0;
    int64_t subBlocksDone = 0;
    std::vector<uint32_t> momentaryBins, shortTermBins;
    uint64_t shortTermValues = 0;
    double momentary = missingLevel, shortTerm = missingLevel;

    // Each channel's input widened to double, behind the last `history` samples of the previous piece:
    // the true-peak interpolator's ring, laid out so the kernels read it straight.
    std::array<std::vector<double>, 2> widened;
    // The same samples as they came, in single precision, for a quick first look at the true peak.
    std::array<std::vector<float>, 2> single;
    std::array<double, 2> truePeakHighest {};
    std::array<double, 2> blockTruePeakMost {};
    std::array<double, 2> blockPeak {};

    // Phase correlation, 300 ms exponential averages
    double alpha = 0.0, avgLR = 0.0, avgLL = 0.0, avgRR = 0.0;
};
