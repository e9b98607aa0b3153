/*
 * Exercises MeterEngine in two ways: through its static helpers, and through whole signals fed to
 * it block by block. The helpers covered are the K-weighting coefficients, the loudness histogram,
 * and the integrated loudness and loudness range read back from that histogram. The signal tests
 * check the momentary, short-term, true-peak, sample-peak and correlation readings. The local
 * helpers build sines and drive an engine in the order prepare, processBlock for each block, then
 * computeGatedReadings once at the end; some tests call beginBlock, process or processWithMonoSum,
 * and endBlock themselves. Tests that switch the process-wide kernel or shortcut flags set them
 * back to true before they finish.
 */
#include "engine/MeterEngine.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    using Samples = std::vector<float>;

    // Computes each sample's phase from its own index in double precision rather than by adding a
    // step each time; 48000 Hz for 4.0 s gives 192000 samples.
    Samples sine (double sampleRate, double seconds, double frequency, double amplitude)
    {
        // Rounds rather than truncates, so a product such as 44100 × 5.0 that lands a hair under a
        // whole number still gives the full count.
        Samples s ((size_t) std::llround (sampleRate * seconds));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) i / sampleRate));
        return s;
    }

    // Runs a whole signal through an engine in blocks of `block` samples; returns the last readings.
    MeterReadings run (MeterEngine& engine, const Samples& left, const Samples* right, int block = 4800)
    {
        // The same readings object is passed to every processBlock call, so it holds whatever the
        // last completed sub-block wrote.
        MeterReadings readings;
        for (size_t start = 0; start < left.size(); start += (size_t) block)
        {
            // The last block may be short: 220500 samples in blocks of 1237 leave a final block of
            // 220500 − 178 × 1237 = 314.
            const auto n = (int) std::min (left.size() - start, (size_t) block);
            // With no right channel, the second pointer repeats the left one so both entries are
            // valid; the channel count passed below is 1 in that case.
            const float* data[2] = { left.data() + start, (right != nullptr ? right->data() : left.data()) + start };
            engine.processBlock (data, right != nullptr ? 2 : 1, n, readings);
        }
        // Integrated loudness and range come only from this final call, after every block has been
        // fed.
        engine.computeGatedReadings (readings);
        return readings;
    }

    // One zeroed counter per histogram bin, sized from the engine's own constant.
    std::vector<uint32_t> emptyHistogram() { return std::vector<uint32_t> ((size_t) MeterEngine::histogramBins, 0u); }
}

// Checks both biquads at 48 kHz to 1e-12 and at 44.1 kHz to 1e-9; the high-pass numerator must be
// exactly 1, −2, 1 at both rates.
TEST (KWeighting, MatchesTheTabledCoefficients)
{
    MeterEngine::Biquad shelf, highPass;
    MeterEngine::kWeighting (48000.0, shelf, highPass);
    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1e-12);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1e-12);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1e-12);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1e-12);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1e-12);
    EXPECT_EQ (highPass.b0, 1.0);
    EXPECT_EQ (highPass.b1, -2.0);
    EXPECT_EQ (highPass.b2, 1.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1e-12);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1e-12);

    // Reuses the same two biquads, so each field checked below must have been overwritten by this
    // second call.
    MeterEngine::kWeighting (44100.0, shelf, highPass);
    EXPECT_NEAR (shelf.b0, 1.5308412301, 1e-9);
    EXPECT_NEAR (shelf.b1, -2.6509799952, 1e-9);
    EXPECT_NEAR (shelf.b2, 1.1690790799, 1e-9);
    EXPECT_NEAR (shelf.a1, -1.6636551133, 1e-9);
    EXPECT_NEAR (shelf.a2, 0.7125954281, 1e-9);
    EXPECT_NEAR (highPass.a1, -1.9891696736, 1e-9);
    EXPECT_NEAR (highPass.a2, 0.9891990358, 1e-9);
}

// The bins run upward from −70 LUFS in steps of 0.01 LU, and −70 itself is excluded.
TEST (Histogram, BinsAndGate)
{
    EXPECT_EQ (MeterEngine::histogramBin (-70.0), -1);       // a block must be louder than the gate
    EXPECT_EQ (MeterEngine::histogramBin (-69.999), 0);
    EXPECT_EQ (MeterEngine::histogramBin (-70.01), -1);
    // (−23 − (−70)) × 100 = 4700.
    EXPECT_EQ (MeterEngine::histogramBin (-23.0), 4700);
    EXPECT_EQ (MeterEngine::histogramBin (20.0), 9000);
    // Anything above +20 LUFS is clamped into the last bin, 9000, however large.
    EXPECT_EQ (MeterEngine::histogramBin (25.0), 9000);
    EXPECT_EQ (MeterEngine::histogramBin (1.0e300), 9000);
    // NaN fails the gate comparison and gets no bin.
    EXPECT_EQ (MeterEngine::histogramBin (std::nan ("")), -1);
    // A bin's centre is its lower edge plus half a step: −70 + 9000 × 0.01 + 0.005 = 20.005.
    EXPECT_DOUBLE_EQ (MeterEngine::binCentre (9000), 20.005);
}

TEST (Histogram, IntegratedLoudnessGates)
{
    auto bins = emptyHistogram();
    // An empty histogram gives the −200 sentinel instead of the log of zero.
    EXPECT_EQ (MeterEngine::integratedFromHistogram (bins.data()), -200.0);

    // +25 LUFS is counted in the last bin and weighed as its centre.
    bins[(size_t) MeterEngine::histogramBin (25.0)] = 3;
    // All three counts sit in bin 9000, so the power mean is that bin's centre whatever the count.
    EXPECT_NEAR (MeterEngine::integratedFromHistogram (bins.data()), 20.005, 1e-9);

    // A quiet passage more than 10 LU below the absolutely gated level is left out.
    bins = emptyHistogram();
    bins[(size_t) MeterEngine::histogramBin (-23.0)] = 100;
    bins[(size_t) MeterEngine::histogramBin (-50.0)] = 100;
    // The power mean of −23 and −50 is about −26.0, which puts the relative gate near −36; the −50
    // bin falls below it, leaving only the −23 bin's centre, −22.995.
    EXPECT_NEAR (MeterEngine::integratedFromHistogram (bins.data()), MeterEngine::binCentre (4700), 1e-9);

    // Two values 6 LU apart both pass the relative gate: the result is their power mean.
    bins = emptyHistogram();
    bins[(size_t) MeterEngine::histogramBin (-20.0)] = 1;
    bins[(size_t) MeterEngine::histogramBin (-26.0)] = 1;
    // −20 lands in bin 5000 and −26 in bin 4400; their power mean is about −22.0, so the gate near
    // −32 keeps both.
    const auto expected = 10.0 * std::log10 ((std::pow (10.0, MeterEngine::binCentre (5000) / 10.0)
                                              + std::pow (10.0, MeterEngine::binCentre (4400) / 10.0)) / 2.0);
    EXPECT_NEAR (MeterEngine::integratedFromHistogram (bins.data()), expected, 1e-9);
}

TEST (Histogram, LoudnessRangePercentiles)
{
    auto bins = emptyHistogram();
    // With an empty histogram and a count of zero, the range is 0 rather than a division by zero.
    EXPECT_EQ (MeterEngine::rangeFromHistogram (bins.data(), 0).rangeLu, 0.0);

    bins[(size_t) MeterEngine::histogramBin (-30.0)] = 1;
    // With a single value, the range stays 0 and the low percentile reports the −200 sentinel.
    auto range = MeterEngine::rangeFromHistogram (bins.data(), 1);
    EXPECT_EQ (range.rangeLu, 0.0);
    EXPECT_EQ (range.lowLufs, -200.0);

    // Exactly two values above the relative gate: rank 0 and rank 1 are the two bin centres.
    bins[(size_t) MeterEngine::histogramBin (-25.0)] = 1;
    // −30 falls in bin 4000 and −25 in bin 4500, so the range is 4500 − 4000 bins × 0.01 = 5 LU.
    range = MeterEngine::rangeFromHistogram (bins.data(), 2);
    EXPECT_NEAR (range.lowLufs, MeterEngine::binCentre (4000), 1e-9);
    EXPECT_NEAR (range.highLufs, MeterEngine::binCentre (4500), 1e-9);
    EXPECT_NEAR (range.rangeLu, 5.0, 1e-9);

    // The relative gate is 20 LU below the power mean and keeps its own bin.
    bins = emptyHistogram();
    // The power mean of equal counts at −20 and −45 is about −23.0, so only the −20 bin survives
    // and the range collapses to 0.
    bins[(size_t) MeterEngine::histogramBin (-20.0)] = 1000;
    bins[(size_t) MeterEngine::histogramBin (-45.0)] = 1000;   // below -20 - 3 - 20
    range = MeterEngine::rangeFromHistogram (bins.data(), 2000);
    EXPECT_NEAR (range.rangeLu, 0.0, 1e-9);
}

TEST (LoudnessEngine, SineLevelsAndChannelSum)
{
    // A full-scale 1 kHz sine on both channels reads 0 LUFS within 0.05.
    const auto tone = sine (48000, 4.0, 1000.0, 1.0);
    const Samples silence (tone.size(), 0.0f);

    MeterEngine engine;
    engine.prepare (48000, 2);
    auto both = run (engine, tone, &tone);
    EXPECT_NEAR (both.momentaryLufs, 0.0, 0.05);
    EXPECT_NEAR (both.shortTermLufs, 0.0, 0.05);

    // prepare is called again before each run, which this test relies on so that no filter or
    // window state carries over from the previous signal.
    engine.prepare (48000, 2);
    auto oneSide = run (engine, tone, &silence);
    // Channel powers are summed, so silencing one side halves the power: 10 × log10(0.5) ≈ −3.01.
    EXPECT_NEAR (oneSide.momentaryLufs, -3.01, 0.05);

    // A mono signal reads 3.01 LU below the same audio on two identical channels.
    engine.prepare (48000, 1);
    auto mono = run (engine, tone, nullptr);
    // 10 × log10(2) = 3.0103, the power of the second identical channel.
    EXPECT_NEAR (both.integratedLufs - mono.integratedLufs, 3.0103, 0.001);
    // A mono engine reports the −200 sentinel for the right true peak, while its right block peak
    // mirrors the left.
    EXPECT_EQ (mono.truePeakRightDbtp, -200.0f);
    EXPECT_EQ (mono.blockPeakRightDbfs, mono.blockPeakLeftDbfs);
}

TEST (LoudnessEngine, WindowsFillAfterFourAndThirtySubBlocks)
{
    // 3.1 s at 48 kHz is 148800 samples, exactly the 31 blocks of 4800 used below.
    const auto tone = sine (48000, 3.1, 1000.0, 0.1);
    MeterEngine engine;
    engine.prepare (48000, 1);
    MeterReadings readings;
    for (int block = 0; block < 31; ++block)
    {
        const float* data[2] = { tone.data() + block * 4800, tone.data() + block * 4800 };
        engine.processBlock (data, 1, 4800, readings);
        // Each 4800-sample block is one 100 ms sub-block; momentary needs 4 of them, so blocks 0–2
        // read the sentinel and block 3 is the first real value.
        EXPECT_EQ (readings.momentaryLufs == -200.0f, block < 3) << block;
        // Short-term needs 30 sub-blocks, so block 29 is the first with a reading.
        EXPECT_EQ (readings.shortTermLufs == -200.0f, block < 29) << block;
    }
    // A piece shorter than a sub-block completes none and leaves the readings as they were.
    const auto before = readings.momentaryLufs;
    const float* data[2] = { tone.data(), tone.data() };
    // 100 samples are fewer than a sub-block.
    engine.processBlock (data, 1, 100, readings);
    EXPECT_EQ (readings.momentaryLufs, before);
}

// Compares results bit for bit across block sizes of 4410 and 1237, so partial sub-blocks must be
// carried between calls without changing any sum.
TEST (LoudnessEngine, ResultsDoNotDependOnHowBlocksAreCut)
{
    Samples left = sine (44100, 5.0, 440.0, 0.3), right = sine (44100, 5.0, 3000.0, 0.2);
    MeterEngine a, b;
    a.prepare (44100, 2);
    b.prepare (44100, 2);
    const auto whole = run (a, left, &right, 4410);
    const auto ragged = run (b, left, &right, 1237);
    EXPECT_EQ (whole.integratedLufs, ragged.integratedLufs);
    EXPECT_EQ (whole.shortTermLufs, ragged.shortTermLufs);
    EXPECT_EQ (whole.truePeakLeftDbtp, ragged.truePeakLeftDbtp);
    EXPECT_EQ (whole.truePeakRightDbtp, ragged.truePeakRightDbtp);
    EXPECT_EQ (whole.rangeLu, ragged.rangeLu);
}

TEST (LoudnessEngine, PowersEnteredFromElsewhereAreGatedAsItsOwn)
{
    // A second engine fed only the first one's per-channel sub-block powers reads exactly the same.
    Samples left = sine (48000, 8.0, 440.0, 0.3), right = sine (48000, 8.0, 440.0, 0.05);
    // Samples 96000 to 143999 make 2.0 s to 3.0 s silent on both sides.
    for (size_t i = 96000; i < 144000; ++i)
        left[i] = right[i] = 0.0f;   // a gap, so that the gates have something to do
    MeterEngine engine, gate;
    engine.prepare (48000, 2);
    // The gate engine is prepared with one channel and a third argument of true, and is never
    // given samples; addSubBlockPower is its only input.
    gate.prepare (48000, 1, true);
    MeterReadings own, fed;
    for (size_t start = 0; start < left.size(); start += 4800)
    {
        const float* data[2] = { left.data() + start, right.data() + start };
        engine.processBlock (data, 2, 4800, own);
        // Must run after processBlock so that lastSubBlockPower holds this block's values; the two
        // channels are summed just as the stereo engine sums them.
        gate.addSubBlockPower (engine.lastSubBlockPower (0) + engine.lastSubBlockPower (1));
        gate.endBlock (fed);
        ASSERT_EQ (fed.momentaryLufs, own.momentaryLufs) << start;
        ASSERT_EQ (fed.shortTermLufs, own.shortTermLufs) << start;
    }
    engine.computeGatedReadings (own);
    gate.computeGatedReadings (fed);
    EXPECT_EQ (fed.integratedLufs, own.integratedLufs);
    EXPECT_EQ (fed.rangeLu, own.rangeLu);

    // Each channel's power alone: the quieter channel's tone is 15.6 dB down.
    EXPECT_NEAR (10.0 * std::log10 (engine.lastSubBlockPower (0) / engine.lastSubBlockPower (1)),
                 20.0 * std::log10 (0.3 / 0.05), 0.01);
}

TEST (TruePeak, TheHighestSoFarRisesWithTheLoudPassageAndStays)
{
    // A louder passage in the middle: the highest so far rises in its block and stays there after it,
    // and the last block's is the file's.
    Samples tone = sine (48000, 1.0, 1000.0, 0.25);
    // Samples 24000 to 28799 are exactly block 5, raising its amplitude from 0.25 to 0.75.
    for (size_t i = 24000; i < 28800; ++i)
        tone[i] *= 3.0f;
    MeterEngine engine;
    engine.prepare (48000, 1);
    MeterReadings readings;
    std::vector<double> blocks;
    for (size_t start = 0; start < tone.size(); start += 4800)
    {
        const float* data[2] = { tone.data() + start, tone.data() + start };
        engine.processBlock (data, 1, 4800, readings);
        blocks.push_back (engine.truePeakSoFar (0));
        // The dBTP reading is the float of 20 × log10 of the linear peak, so the two must match
        // exactly.
        EXPECT_EQ ((float) (20.0 * std::log10 (blocks.back())), readings.truePeakLeftDbtp) << blocks.size();
    }
    EXPECT_NEAR (20.0 * std::log10 (blocks[4]), 20.0 * std::log10 (0.25), 0.05);
    EXPECT_NEAR (20.0 * std::log10 (blocks[5]), 20.0 * std::log10 (0.75), 0.05);
    // Blocks 6 to 8 are quiet again, yet the held maximum is still block 5's.
    EXPECT_EQ (blocks[8], blocks[5]);
}

TEST (TruePeak, ImpulseConstantAndSilence)
{
    MeterEngine engine;
    engine.prepare (48000, 1);
    Samples s (4800, 0.0f);
    auto r = run (engine, s, nullptr);
    // Digital silence gives the −200 sentinel for both peak readings.
    EXPECT_EQ (r.truePeakLeftDbtp, -200.0f);
    EXPECT_EQ (r.blockPeakLeftDbfs, -200.0f);

    // One full-scale sample: the interpolator's largest tap, below the sample peak.
    s[100] = 1.0f;
    engine.prepare (48000, 1);
    r = run (engine, s, nullptr);
    EXPECT_NEAR (r.truePeakLeftDbtp, 20.0 * std::log10 (0.97216796875), 1e-4);
    // The sample peak of one full-scale sample is exactly 20 × log10(1) = 0 dBFS.
    EXPECT_EQ (r.blockPeakLeftDbfs, 0.0f);

    // Constant 1.0 from the first sample: the step out of the silent ring overshoots to about +0.95 dBTP.
    std::fill (s.begin(), s.end(), 1.0f);
    engine.prepare (48000, 1);
    r = run (engine, s, nullptr);
    EXPECT_NEAR (r.truePeakLeftDbtp, 0.95, 0.05);

    // After a smooth fade-in the steady state is the sum of phase 0, +0.014 dBTP.
    for (int i = 0; i < 2400; ++i)
        s[(size_t) i] = (float) (0.5 - 0.5 * std::cos (M_PI * i / 2400.0));
    engine.prepare (48000, 1);
    r = run (engine, s, nullptr);
    EXPECT_NEAR (r.truePeakLeftDbtp, 20.0 * std::log10 (1.0015869140625), 1e-3);
}

TEST (Correlation, DefinedOnlyWithPowerOnBothChannels)
{
    const auto tone = sine (48000, 1.0, 500.0, 0.5);
    Samples inverted (tone), silence (tone.size(), 0.0f), other = sine (48000, 1.0, 777.0, 0.5);
    for (auto& v : inverted)
        v = -v;

    // Each case gives its own tolerance, so the exact ±1 cases and the loose uncorrelated case
    // share one loop.
    struct Case { const Samples* right; bool valid; double correlation; double tolerance; };
    const Case cases[] = { { &tone, true, 1.0, 1e-6 }, { &inverted, true, -1.0, 1e-6 },
                           { &silence, false, 1.0, 0.0 }, { &other, true, 0.0, 0.15 } };
    for (const auto& c : cases)
    {
        MeterEngine engine;
        engine.prepare (48000, 2);
        const auto r = run (engine, tone, c.right);
        EXPECT_EQ (r.correlationIsValid, c.valid);
        EXPECT_NEAR (r.correlation, c.correlation, c.tolerance);
    }

    MeterEngine mono;
    mono.prepare (48000, 1);
    const auto r = run (mono, tone, nullptr);
    EXPECT_FALSE (r.correlationIsValid);
    // A mono engine never has a valid correlation and reports 1.0.
    EXPECT_EQ (r.correlation, 1.0f);
}

TEST (Kernels, VectorAndPortableAgreeAndTheMonoSumMatchesItsOwnEngine)
{
    // Noise with a loud tone burst, on two different channels.
    Samples left ((size_t) 48000 * 4), right (left.size());
    // A fixed seed makes the noise, and so every expected equality, repeat from run to run.
    juce::Random random (99);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // i / 24000 is odd during 0.5–1.0 s, 1.5–2.0 s and so on, so the burst alternates with
        // plain noise every half second.
        const auto burst = (i / 24000) % 2 == 1 ? 0.8 * std::sin ((double) i * 0.3) : 0.0;
        left[i] = (float) (0.2 * (random.nextDouble() - 0.5) + burst);
        right[i] = (float) (0.3 * (random.nextDouble() - 0.5) - 0.5 * burst);
    }
    Samples half (left.size());
    // The mono reference is the average of the two channels, which is what processWithMonoSum is
    // expected to produce.
    for (size_t i = 0; i < left.size(); ++i)
        half[i] = (left[i] + right[i]) * 0.5f;

    struct Result { MeterReadings stereo, mono; };
    // Only the stereo engine gets beginBlock and endBlock; the mono engine is read just once,
    // through computeGatedReadings.
    const auto measureBoth = [&] (bool together) {
        MeterEngine stereo, mono;
        stereo.prepare (48000, 2);
        mono.prepare (48000, 1, together);
        Result result;
        for (size_t start = 0; start < left.size(); start += 4800)
        {
            const float* data[2] = { left.data() + start, right.data() + start };
            const float* monoData[2] = { half.data() + start, half.data() + start };
            stereo.beginBlock();
            if (together)
                MeterEngine::processWithMonoSum (stereo, mono, data, 4800);
            else
            {
                stereo.process (data, 4800);
                mono.process (monoData, 4800);
            }
            stereo.endBlock (result.stereo);
        }
        stereo.computeGatedReadings (result.stereo);
        mono.computeGatedReadings (result.mono);
        return result;
    };

    std::vector<Result> results;
    for (bool vector : { false, true })
    {
        if (vector && ! MeterEngine::vectorKernelsAvailable())
            continue;
        MeterEngine::useVectorKernels (vector);
        const auto together = measureBoth (true), apart = measureBoth (false);
        // Exact equality: the mono sum built inside processWithMonoSum must match the separately
        // computed half buffer bit for bit.
        EXPECT_EQ (together.mono.integratedLufs, apart.mono.integratedLufs);
        EXPECT_EQ (together.stereo.integratedLufs, apart.stereo.integratedLufs);
        EXPECT_EQ (together.stereo.truePeakLeftDbtp, apart.stereo.truePeakLeftDbtp);
        results.push_back (together);
    }
    // Restored to true so later tests start with vector kernels requested.
    MeterEngine::useVectorKernels (true);

    if (results.size() < 2)
        GTEST_SKIP() << "this processor has no vector kernels";
    const auto& a = results[0].stereo;
    const auto& b = results[1].stereo;
    // The vector and portable paths may differ by rounding, hence tolerances, but the block sample
    // peak must be identical.
    EXPECT_NEAR (a.integratedLufs, b.integratedLufs, 1e-4);
    EXPECT_NEAR (a.shortTermLufs, b.shortTermLufs, 1e-4);
    EXPECT_NEAR (a.momentaryLufs, b.momentaryLufs, 1e-4);
    EXPECT_NEAR (a.rangeLu, b.rangeLu, 1e-3);
    EXPECT_NEAR (a.truePeakLeftDbtp, b.truePeakLeftDbtp, 1e-5);
    EXPECT_NEAR (a.truePeakRightDbtp, b.truePeakRightDbtp, 1e-5);
    EXPECT_EQ (a.blockPeakLeftDbfs, b.blockPeakLeftDbfs);
    EXPECT_NEAR (a.correlation, b.correlation, 1e-5);
    EXPECT_NEAR (results[0].mono.integratedLufs, results[1].mono.integratedLufs, 1e-4);
}

TEST (Kernels, ShortcutsLeaveEveryReadingAsItIsToTheLastBit)
{
    // Loud and quiet passages (the true peak passes over the quiet ones), and digital silence long
    // enough for the filters to decay into subnormal numbers and settle there, in one channel only
    // and then in both, at two rates.
    // Also once with a few samples in the right channel that are not numbers: every peak passes over
    // them, and the channel's loudness is lost from there on.
    for (const auto& [rate, withNaN] : { std::pair { 44100.0, false }, { 48000.0, false }, { 48000.0, true } })
    {
        // The init-capture copies rate because C++17 cannot capture a structured binding by name.
        const auto seconds = [&, rate = rate] (double s) { return (size_t) std::llround (rate * s); };
        Samples left (seconds (16.0), 0.0f), right (left.size(), 0.0f);
        juce::Random random (7);
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto t = (double) i / rate;
            // The left channel is loud for 0–1 s and 5–5.2 s, carries a 0.02 tone until 9 s, then
            // stays at exact zero for 7 s.
            const auto loud = t < 1.0 || (t > 5.0 && t < 5.2);
            const auto level = loud ? 0.9 : (t < 9.0 ? 0.02 : 0.0);
            left[i] = (float) (level * std::sin (0.05 * (double) i) + (loud ? 0.05 * (random.nextDouble() - 0.5) : 0.0));
            // The right channel holds a tone during 0–3 s and 5–8 s and is silent elsewhere, so
            // each side has silence while the other does not.
            if (t < 3.0 || (t > 5.0 && t < 8.0))
                right[i] = (float) (0.3 * std::sin (0.011 * (double) i));
        }
        if (withNaN)
            for (const auto at : { 2.5, 6.01, 7.3 })
                right[seconds (at)] = std::numeric_limits<float>::quiet_NaN();

        for (bool vector : { false, true })
        {
            if (vector && ! MeterEngine::vectorKernelsAvailable())
                continue;
            MeterEngine::useVectorKernels (vector);

            // Index 0 holds runs without shortcuts and index 1 runs with them.
            std::vector<MeterReadings> perBlock[2];
            std::vector<std::array<double, 2>> blockTruePeaks[2];   // the 4x peak so far, as a finer search reads it
            MeterReadings whole[2], mono[2];
            for (bool shortcuts : { false, true })
            {
                MeterEngine::useShortcuts (shortcuts);
                MeterEngine stereo, monoSum;
                stereo.prepare (rate, 2);
                monoSum.prepare (rate, 1, true);
                // 16 s is 160 whole blocks at both 44.1 and 48 kHz, so the min below always passes
                // the full block length.
                const auto block = (size_t) std::llround (rate * 0.1);
                for (size_t start = 0; start < left.size(); start += block)
                {
                    const float* data[2] = { left.data() + start, right.data() + start };
                    MeterReadings readings;
                    stereo.beginBlock();
                    MeterEngine::processWithMonoSum (stereo, monoSum, data, (int) std::min (block, left.size() - start));
                    stereo.endBlock (readings);
                    perBlock[shortcuts].push_back (readings);
                    blockTruePeaks[shortcuts].push_back ({ stereo.truePeakSoFar (0), stereo.truePeakSoFar (1) });
                }
                stereo.computeGatedReadings (whole[shortcuts]);
                monoSum.computeGatedReadings (mono[shortcuts]);
            }
            // Restored to true so later tests run with shortcuts on.
            MeterEngine::useShortcuts (true);

            SCOPED_TRACE (juce::String (rate) + (vector ? " Hz, vector kernels" : " Hz, portable kernels")
                          + (withNaN ? ", with NaN" : ""));
            ASSERT_EQ (perBlock[0].size(), perBlock[1].size());
            // Compares raw bit patterns so that NaN equals NaN and −0 differs from +0, which a
            // plain float comparison would get wrong.
            const auto bits = [] (float v) { uint32_t b; std::memcpy (&b, &v, sizeof (b)); return b; };
            for (size_t b = 0; b < perBlock[0].size(); ++b)
            {
                const auto& a = perBlock[0][b];
                const auto& c = perBlock[1][b];
                ASSERT_EQ (bits (a.momentaryLufs), bits (c.momentaryLufs)) << "block " << b;
                ASSERT_EQ (bits (a.shortTermLufs), bits (c.shortTermLufs)) << "block " << b;
                ASSERT_EQ (bits (a.truePeakLeftDbtp), bits (c.truePeakLeftDbtp)) << "block " << b;
                ASSERT_EQ (bits (a.truePeakRightDbtp), bits (c.truePeakRightDbtp)) << "block " << b;
                ASSERT_EQ (bits (a.blockPeakLeftDbfs), bits (c.blockPeakLeftDbfs)) << "block " << b;
                ASSERT_EQ (bits (a.correlation), bits (c.correlation)) << "block " << b;
                // The held true peaks are compared as doubles, with no tolerance.
                ASSERT_EQ (blockTruePeaks[0][b], blockTruePeaks[1][b]) << "block " << b;
            }
            // Deep in the silence the loudness fell far below anything audible before it became nothing:
            // the filters went down to the bottom of the number range.
            float deepest = 0.0f;
            for (const auto& r : perBlock[1])
                deepest = std::min (deepest, r.momentaryLufs);
            // This check runs only without NaN.
            if (! withNaN)
            {
                EXPECT_LT (deepest, -2000.0f);
            }
            // The gated results must also be bit-identical with and without shortcuts.
            EXPECT_EQ (bits (whole[0].integratedLufs), bits (whole[1].integratedLufs));
            EXPECT_EQ (bits (whole[0].rangeLu), bits (whole[1].rangeLu));
            EXPECT_EQ (bits (mono[0].integratedLufs), bits (mono[1].integratedLufs));
        }
        MeterEngine::useVectorKernels (true);
    }
}
