// The meter's calibration, one rule at a time: each test feeds a small made-up input whose reading is
// known exactly, so that moving a constant of the loudness or true-peak rules by the least amount that
// shows in a printed figure fails it. Nothing here needs a reference library.

#include "engine/ChannelLayout.h"
#include "engine/MeterEngine.h"
#include "engine/MeterRules.h"
#include "engine/MultichannelMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace
{
    using Samples = std::vector<float>;
    using Bins = std::vector<std::pair<int, uint32_t>>;   // (histogram bin, count)

    Samples sine (double rate, double seconds, double frequency, double amplitude)
    {
        Samples s ((size_t) std::llround (rate * seconds));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) i / rate));
        return s;
    }

    // Feeds `left` (and `right`, or silence) in 100 ms blocks; the readings after the last one.
    MeterReadings readingsAfter (MeterEngine& engine, const Samples& left, const Samples* right = nullptr)
    {
        const Samples silence (left.size(), 0.0f);
        MeterReadings readings;
        const auto block = (size_t) meterrules::blockLength (48000.0);
        for (size_t start = 0; start < left.size(); start += block)
        {
            const float* data[2] = { left.data() + start, (right != nullptr ? *right : silence).data() + start };
            engine.processBlock (data, 2, (int) std::min (block, left.size() - start), readings);
        }
        return readings;
    }

    std::vector<uint32_t> histogramOf (const Bins& bins)
    {
        std::vector<uint32_t> h ((size_t) MeterEngine::histogramBins, 0u);
        for (auto [bin, count] : bins)
            h[(size_t) bin] += count;
        return h;
    }

    // The loudness of blocks sitting at their bins' centres, all counted: what a gate that lets
    // exactly these through must give.
    double powerMeanOf (const Bins& bins)
    {
        double sum = 0.0, n = 0.0;
        for (auto [bin, count] : bins)
        {
            sum += count * std::pow (10.0, MeterEngine::binCentre (bin) / 10.0);
            n += count;
        }
        return 10.0 * std::log10 (sum / n);
    }

    // A short-term histogram and the bins its 10th and 95th percentiles must come from.
    struct RangeCase { const char* what; Bins bins; int lowBin, highBin; };

    void expectRange (const RangeCase& c)
    {
        uint64_t count = 0;
        for (auto [bin, n] : c.bins)
            count += n;
        const auto range = MeterEngine::rangeFromHistogram (histogramOf (c.bins).data(), count);
        EXPECT_NEAR (range.lowLufs, MeterEngine::binCentre (c.lowBin), 1e-9) << c.what;
        EXPECT_NEAR (range.highLufs, MeterEngine::binCentre (c.highBin), 1e-9) << c.what;
        EXPECT_NEAR (range.rangeLu, (c.highBin - c.lowBin) * 0.01, 1e-9) << c.what;
    }

    // 10 log10 of a sine's mean square: a sine of peak 1 is 3.0103 dB below a square wave of 1.
    double sineDb (double amplitude) { return 20.0 * std::log10 (amplitude) + 10.0 * std::log10 (0.5); }
}

//==============================================================================
// The loudness of a K-weighted mean square p is 10 log10 p - 0.691.

TEST (LoudnessOffset, FullScale997HzSineInOneChannelReadsMinus3Point01)
{
    // The Recommendation's own check. The short-term window holds 2991 whole periods.
    MeterEngine engine;
    engine.prepare (48000.0, 2);
    const auto tone = sine (48000.0, 4.0, 997.0, 1.0);
    EXPECT_NEAR (readingsAfter (engine, tone).shortTermLufs, -3.01, 0.002);
}

TEST (LoudnessOffset, ReadingIsTheTabledFiltersGainLessPoint691)
{
    // The filter of the Recommendation's table at 48 kHz, and its gain at 1 kHz.
    const auto gainDb = [] (double frequency) {
        const auto z = std::polar (1.0, -2.0 * M_PI * frequency / 48000.0);
        const auto shelf = (1.53512485958697 - 2.69169618940638 * z + 1.19839281085285 * z * z)
                           / (1.0 - 1.69065929318241 * z + 0.73248077421585 * z * z);
        const auto highPass = (1.0 - 2.0 * z + z * z) / (1.0 - 1.99004745483398 * z + 0.99007225036621 * z * z);
        return 20.0 * std::log10 (std::abs (shelf * highPass));
    };

    // Whole periods in every window, so the windows' mean squares are the sine's own.
    MeterEngine engine;
    engine.prepare (48000.0, 1);
    const auto tone = sine (48000.0, 4.0, 1000.0, 0.5);
    const auto r = readingsAfter (engine, tone, &tone);
    const auto expected = sineDb (0.5) + gainDb (1000.0) - 0.691;
    EXPECT_NEAR (r.momentaryLufs, expected, 2e-5);
    EXPECT_NEAR (r.shortTermLufs, expected, 2e-5);
}

//==============================================================================
// K-weighting at every rate: the one design, pre-warped, gives slightly different gains at each.

TEST (KWeighting, GainAtEachRate)
{
    // The design's gain in dB at 100 Hz, 1 kHz and a high frequency (3 kHz below 20 kHz, else 10 kHz),
    // worked out once from its figures; the 48 kHz row is also the Recommendation's tabled filter.
    struct Row { double rate; double gains[3]; };
    const Row rows[] = {
        { 8000.0, { -0.917787, 0.710588, 4.229654 } },
        { 22050.0, { -1.082607, 0.726918, 4.093905 } },
        { 32000.0, { -1.111868, 0.712094, 4.064250 } },
        { 44100.0, { -1.129671, 0.700462, 4.045850 } },
        { 48000.0, { -1.133498, 0.697704, 4.041882 } },
        { 88200.0, { -1.153228, 0.682049, 4.021501 } },
        { 96000.0, { -1.155143, 0.680401, 4.019537 } },
        { 192000.0, { -1.165970, 0.670659, 4.008501 } },
    };
    for (const auto& row : rows)
    {
        const double frequencies[] = { 100.0, 1000.0, row.rate < 20000.0 ? 3000.0 : 10000.0 };
        for (size_t f = 0; f < 3; ++f)
        {
            // Multiples of 10 Hz: whole periods in every 400 ms window, at every rate.
            MeterEngine engine;
            engine.prepare (row.rate, 1);
            const auto tone = sine (row.rate, 1.0, frequencies[f], 0.5);
            MeterReadings r;
            const float* data[2] = { tone.data(), tone.data() };
            engine.processBlock (data, 1, (int) tone.size(), r);
            EXPECT_NEAR (r.momentaryLufs - (sineDb (0.5) - 0.691), row.gains[f], 2e-5)
                << row.rate << " Hz, " << frequencies[f] << " Hz tone";
        }
    }
}

//==============================================================================
// Windows of 4 and 30 sub-blocks of a tenth of a second, one reading per sub-block.

TEST (Windows, OneSubBlockOfPowerIsInFourMomentaryAndThirtyShortTermReadings)
{
    MeterEngine engine;
    engine.prepare (48000.0, 1, true);
    const auto quarter = 10.0 * std::log10 (1.0 / 4.0) - 0.691;
    const auto thirtieth = 10.0 * std::log10 (1.0 / 30.0) - 0.691;
    for (int k = 0; k < 80; ++k)
    {
        engine.addSubBlockPower (k == 40 ? 1.0 : 0.0);
        MeterReadings r;
        engine.endBlock (r);
        EXPECT_NEAR (r.momentaryLufs, k >= 40 && k < 44 ? quarter : -200.0, 1e-5) << "sub-block " << k;
        EXPECT_NEAR (r.shortTermLufs, k >= 40 && k < 70 ? thirtieth : -200.0, 1e-5) << "sub-block " << k;
    }
}

TEST (Windows, SubBlocksAreATenthOfASecondRoundedAtEveryRate)
{
    // The first momentary reading comes with the 4th sub-block's last sample, the first short-term
    // one with the 30th's; not one sample before.
    const std::pair<double, int> rates[] = {
        { 8000.0, 800 }, { 11025.0, 1103 }, { 22050.0, 2205 }, { 44100.0, 4410 },
        { 48000.0, 4800 }, { 96000.0, 9600 }, { 192000.0, 19200 },
    };
    for (auto [rate, subBlock] : rates)
    {
        EXPECT_EQ (meterrules::blockLength (rate), subBlock) << rate;
        MeterEngine engine;
        engine.prepare (rate, 1);
        const auto tone = sine (rate, 30.0 * subBlock / rate, 1000.0, 0.5);
        MeterReadings r;
        int fed = 0;
        const auto feedUpTo = [&] (int end) {
            const float* data[2] = { tone.data() + fed, tone.data() + fed };
            engine.processBlock (data, 1, end - fed, r);
            fed = end;
        };
        feedUpTo (4 * subBlock - 1);
        EXPECT_EQ (r.momentaryLufs, -200.0f) << rate;
        feedUpTo (4 * subBlock);
        EXPECT_GT (r.momentaryLufs, -20.0f) << rate;
        feedUpTo (30 * subBlock - 1);
        EXPECT_EQ (r.shortTermLufs, -200.0f) << rate;
        feedUpTo (30 * subBlock);
        EXPECT_GT (r.shortTermLufs, -20.0f) << rate;
    }
}

//==============================================================================
// The absolute gate: a block counts when it is louder than -70 LUFS.

TEST (AbsoluteGate, BlocksJustAboveMinus70CountAndJustBelowDoNot)
{
    // Thirty sub-blocks of one power: 27 momentary values and one short-term value.
    for (auto [lufs, counted] : { std::pair { -69.9998, true }, std::pair { -70.0002, false } })
    {
        MeterEngine engine;
        engine.prepare (48000.0, 1, true);
        for (int k = 0; k < 30; ++k)
            engine.addSubBlockPower (std::pow (10.0, (lufs + 0.691) / 10.0));
        EXPECT_EQ (engine.momentaryHistogram()[0], counted ? 27u : 0u) << lufs;
        EXPECT_EQ (engine.shortTermHistogram()[0], counted ? 1u : 0u) << lufs;
        EXPECT_EQ (engine.shortTermCount(), counted ? 1u : 0u) << lufs;
        MeterReadings r;
        engine.computeGatedReadings (r);
        EXPECT_NEAR (r.integratedLufs, counted ? -69.995 : -200.0, 1e-5) << lufs;
    }
}

//==============================================================================
// The relative gates. Loud blocks and a few quiet ones placed so that the gate (10 LU below the
// loudness of all blocks for the integrated loudness, 20 LU below their power mean for the range)
// falls a hair's breadth from the edge of the quiet blocks' bin: moving the gate by a ten-thousandth
// of a LU takes them in or leaves them out.

TEST (RelativeGate, IntegratedLeavesOutTheBinHoldingTheGateAndEverythingBelow)
{
    struct Case { const char* what; Bins bins, counted; };
    const Case cases[] = {
        { "the gate 0.00002 LU into the quiet bin leaves it out",
          { { 5000, 36 }, { 3895, 11 } }, { { 5000, 36 } } },
        { "the gate 0.000008 LU under the quiet bin lets it in",
          { { 5000, 57 }, { 3987, 2 } }, { { 5000, 57 }, { 3987, 2 } } },
        { "10 LU below everything is under -70: every block counts",
          { { 600, 1 }, { 100, 1 } }, { { 600, 1 }, { 100, 1 } } },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (MeterEngine::integratedFromHistogram (histogramOf (c.bins).data()), powerMeanOf (c.counted), 1e-9)
            << c.what;
}

TEST (RelativeGate, RangeKeepsTheBinHoldingTheGate)
{
    const RangeCase cases[] = {
        // Left out, the quiet values leave only the loud ones: no range.
        { "the gate 0.00003 LU above the quiet bin leaves it out", { { 5000, 30 }, { 2865, 11 } }, 5000, 5000 },
        // Kept, they are more than a tenth of the values: the 10th percentile is theirs.
        { "the gate 0.00004 LU under the top of the quiet bin keeps it", { { 5000, 57 }, { 2943, 8 } }, 2943, 5000 },
    };
    for (const auto& c : cases)
        expectRange (c);
}

//==============================================================================
// The range's percentiles: the value at rank round((n - 1) p / 100) of the n values above the gate.

TEST (RangePercentiles, TenthAndNinetyFifthOfValuesOneBinApart)
{
    Bins thousandAndOne { { 1000, 300 } };   // 300 values far under the gate, not ranked
    for (int b = 4000; b <= 5000; ++b)
        thousandAndOne.push_back ({ b, 1 });
    Bins hundred;
    for (int b = 4000; b < 4100; ++b)
        hundred.push_back ({ b, 1 });
    const RangeCase cases[] = {
        // Ranks 100 and 950 of 1001: a tenth of a percent moves either by one bin.
        { "1001 values", thousandAndOne, 4100, 4950 },
        // Ranks 9.9 and 94.05 of 100, rounded to 10 and 94.
        { "100 values", hundred, 4010, 4094 },
    };
    for (const auto& c : cases)
        expectRange (c);
}

//==============================================================================
// The 4x interpolator: every one of its 48 taps.

TEST (Interpolator, EachPhaseFedItsOwnTapsReadsTheirSumOfSquares)
{
    // The four phases of the interpolating filter as the Recommendation tables them, the first tap
    // multiplying the newest sample: written out here again, not taken from the engine, so that a slip
    // in either copy shows.
    const double taps[4][12] = {
        { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625,
          0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
        { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250,
          0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
        { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500,
          0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
        { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500,
          0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 },
    };

    // A phase's taps, newest last, so that the phase meets them in its own order: its output there is
    // the sum of their squares, and every other output of the four phases is at least 6 % lower. The
    // taps are multiples of 2^-16, so that sum is exact in double precision however it is added up.
    for (bool vector : { false, true })
    {
        if (vector && ! MeterEngine::vectorKernelsAvailable())
            continue;
        MeterEngine::useVectorKernels (vector);
        for (int p = 0; p < 4; ++p)
        {
            Samples s (40, 0.0f);
            double energy = 0.0;
            for (int t = 0; t < 12; ++t)
            {
                s[(size_t) (20 - t)] = (float) taps[p][t];
                energy += taps[p][t] * taps[p][t];
            }
            MeterEngine engine;
            engine.prepare (48000.0, 1);
            MeterReadings r;
            const float* data[2] = { s.data(), s.data() };
            engine.processBlock (data, 1, (int) s.size(), r);
            EXPECT_EQ (engine.truePeakSoFar (0), energy) << "phase " << p << (vector ? ", vector kernels" : "");
        }
    }
    MeterEngine::useVectorKernels (true);
}

//==============================================================================
// Every channel weighted by where it plays: the surrounds 1.41, the LFE left out, the rest 1.

TEST (SurroundWeights, EachPositionAddsItsWeightTimesItsPower)
{
    const auto tone = sine (48000.0, 1.0, 1000.0, 0.25);
    const Samples silence (tone.size(), 0.0f);

    // The momentary loudness of the tone in the channels listed, in a file of `width` channels laid
    // out in the common order.
    const auto momentaryOf = [&] (int width, std::vector<int> sounding) {
        const auto layout = ChannelLayout::commonOrder (width);
        std::vector<double> weights;
        std::vector<const float*> data;
        for (int c = 0; c < width; ++c)
        {
            weights.push_back (layout.weight (c));
            const auto on = std::find (sounding.begin(), sounding.end(), c) != sounding.end();
            data.push_back (on ? tone.data() : silence.data());
        }
        MultichannelMeter meter;
        meter.prepare (48000.0, weights);
        meter.beginBlock();
        meter.process (data.data(), (int) tone.size());
        MeterReadings r;
        meter.endBlock (r);
        return (double) r.momentaryLufs;
    };

    const auto front = momentaryOf (6, { 0 });
    const auto surround = 10.0 * std::log10 (1.41);
    struct Case { int width; std::vector<int> channels; double aboveLeft; };
    const Case cases[] = {
        { 6, { 1 }, 0.0 }, { 6, { 2 }, 0.0 },                       // R, C
        { 6, { 4 }, surround }, { 6, { 5 }, surround },             // Ls, Rs
        { 8, { 6 }, surround }, { 8, { 7 }, surround },             // the back pair of 7.1
        { 6, { 0, 2, 4 }, 10.0 * std::log10 (1.0 + 1.0 + 1.41) },  // L, C and Ls together
        { 6, { 0, 3 }, 0.0 },                                       // the LFE adds nothing
    };
    for (const auto& c : cases)
        EXPECT_NEAR (momentaryOf (c.width, c.channels) - front, c.aboveLeft, 1e-5)
            << c.width << " channels, first sounding " << c.channels.front();
    EXPECT_EQ (momentaryOf (6, { 3 }), -200.0);
}
