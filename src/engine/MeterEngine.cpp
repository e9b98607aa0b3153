#include "engine/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

namespace
{
    // The 4x interpolation filter of BS.1770 Annex 2 as four 12-tap phases, in the order the
    // Recommendation lists them: the first tap of a phase multiplies the newest sample.
    constexpr double interpolator[4][12] = {
        { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625,
          0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
        { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250,
          0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
        { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500,
          0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
        { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500,
          0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 },
    };

    constexpr double loudnessOffset = -0.691;

    double powerToLufs (double meanPower) noexcept
    {
        // A power that is not a positive number (silence, or a file holding NaNs) has no loudness.
        return meanPower > 0.0 ? 10.0 * std::log10 (meanPower) + loudnessOffset : MeterEngine::missingLevel;
    }

    float amplitudeToDb (double amplitude) noexcept
    {
        return amplitude > 0.0 ? (float) (20.0 * std::log10 (amplitude)) : MeterReadings::missingLevel;
    }

    // Per-bin weights, computed once: the power of each bin centre with and without the 0.691 offset.
    struct BinWeights
    {
        std::vector<double> gated, plain;

        BinWeights() : gated ((size_t) MeterEngine::histogramBins), plain ((size_t) MeterEngine::histogramBins)
        {
            for (int b = 0; b < MeterEngine::histogramBins; ++b)
            {
                const auto c = MeterEngine::binCentre (b);
                gated[(size_t) b] = std::pow (10.0, (c - loudnessOffset) / 10.0);
                plain[(size_t) b] = std::pow (10.0, c / 10.0);
            }
        }
    };

    const BinWeights& binWeights()
    {
        static const BinWeights weights;
        return weights;
    }

    // Whole part of (value + 70) / 0.01 for a value at or above the gate, limited to the last bin.
    int binOf (double lufs) noexcept
    {
        const auto q = (lufs - MeterEngine::absoluteGateLufs) / 0.01;
        return q >= (double) (MeterEngine::histogramBins - 1) ? MeterEngine::histogramBins - 1 : (int) q;
    }
}

void MeterEngine::kWeighting (double fs, Biquad& shelfOut, Biquad& highPassOut) noexcept
{
    {
        const auto K = std::tan (5284.078578647628 / fs);
        const auto Q = 0.7071752369554196;
        const auto Vh = std::pow (10.0, 0.19999219269866736);
        const auto Vb = std::pow (Vh, 0.4996667741545416);
        const auto a0 = 1.0 + K / Q + K * K;
        shelfOut.b0 = (Vh + Vb * K / Q + K * K) / a0;
        shelfOut.b1 = 2.0 * (K * K - Vh) / a0;
        shelfOut.b2 = (Vh - Vb * K / Q + K * K) / a0;
        shelfOut.a1 = 2.0 * (K * K - 1.0) / a0;
        shelfOut.a2 = (1.0 - K / Q + K * K) / a0;
    }
    {
        const auto K = std::tan (119.8061151453059 / fs);
        const auto Q = 0.5003270373238773;
        const auto a0 = 1.0 + K / Q + K * K;
        highPassOut.b0 = 1.0;
        highPassOut.b1 = -2.0;
        highPassOut.b2 = 1.0;
        highPassOut.a1 = 2.0 * (K * K - 1.0) / a0;
        highPassOut.a2 = (1.0 - K / Q + K * K) / a0;
    }
}

int MeterEngine::histogramBin (double lufs) noexcept
{
    if (! (lufs >= absoluteGateLufs))
        return -1;
    return binOf (lufs);
}

double MeterEngine::integratedFromHistogram (const uint32_t* bins) noexcept
{
    const auto& w = binWeights().gated;

    const auto gatedMean = [&] (int start, double& count) {
        double n = 0.0, e = 0.0;
        for (int b = start; b < histogramBins; ++b)
        {
            if (bins[b] == 0)
                continue;
            n += (double) bins[b];
            e += (double) bins[b] * w[(size_t) b];
        }
        count = n;
        return n > 0.0 ? e / n : 0.0;
    };

    double n = 0.0;
    const auto meanAll = gatedMean (0, n);
    if (n == 0.0)
        return missingLevel;

    const auto absoluteGated = powerToLufs (meanAll);
    const auto relativeGate = absoluteGated - 10.0;
    int start = 0;
    if (relativeGate >= absoluteGateLufs)
    {
        const auto k = binOf (relativeGate);
        if (k == histogramBins - 1)
            return missingLevel;
        start = k + 1;   // the bin holding the gate is left out
    }

    double nGated = 0.0;
    const auto meanGated = gatedMean (start, nGated);
    if (nGated == 0.0)
        return missingLevel;
    return powerToLufs (meanGated);
}

MeterEngine::Range MeterEngine::rangeFromHistogram (const uint32_t* bins, uint64_t count) noexcept
{
    Range result;
    if (count < 2)
        return result;

    const auto& w = binWeights().plain;
    double e = 0.0;
    for (int b = 0; b < histogramBins; ++b)
        if (bins[b] != 0)
            e += (double) bins[b] * w[(size_t) b];

    const auto powerMean = 10.0 * std::log10 (e / (double) count);
    const auto relativeGate = powerMean - 20.0;
    int start = 0;
    if (relativeGate >= absoluteGateLufs)
        start = std::clamp (binOf (relativeGate), 0, histogramBins - 1);   // the gate's own bin is kept

    uint64_t n = 0;
    for (int b = start; b < histogramBins; ++b)
        n += bins[b];
    if (n < 2)
        return result;

    const auto percentile = [&] (double p) {
        const auto rank = (uint64_t) std::llround ((double) (n - 1) * p / 100.0);
        uint64_t running = 0;
        for (int b = start; b < histogramBins; ++b)
        {
            running += bins[b];
            if (running > rank)
                return binCentre (b);
        }
        return binCentre (histogramBins - 1);
    };

    result.lowLufs = percentile (10.0);
    result.highLufs = percentile (95.0);
    result.rangeLu = result.highLufs - result.lowLufs;
    return result;
}

MeterEngine::MeterEngine()
    : momentaryBins ((size_t) histogramBins), shortTermBins ((size_t) histogramBins)
{
    for (auto& w : widened)
        w.assign ((size_t) (history + chunkSize), 0.0);
}

void MeterEngine::prepare (double sampleRate, int channels, bool onlyLoudness)
{
    numChannels = std::clamp (channels, 1, 2);
    loudnessOnly = onlyLoudness;
    rate = sampleRate;

    kWeighting (sampleRate, shelf, highPass);
    for (auto& s : shelfState)
        s.fill (0.0);
    for (auto& s : highPassState)
        s.fill (0.0);
    channelEnergy.fill (0.0);
    lastChannelPower.fill (0.0);
    subBlockLength = (int) std::max (1LL, std::llround (sampleRate * 0.1));
    subBlockFill = 0;
    powerRing.fill (0.0);
    ringNext = 0;
    subBlocksDone = 0;
    std::fill (momentaryBins.begin(), momentaryBins.end(), 0u);
    std::fill (shortTermBins.begin(), shortTermBins.end(), 0u);
    shortTermValues = 0;
    momentary = shortTerm = missingLevel;

    for (auto& w : widened)
        std::fill (w.begin(), w.end(), 0.0);
    truePeakHighest.fill (0.0);
    blockTruePeakHighest.fill (0.0);
    blockPeak.fill (0.0);

    alpha = 1.0 - std::exp (-1.0 / (0.3 * sampleRate));
    avgLR = avgLL = avgRR = 0.0;
}

void MeterEngine::processBlock (const float* const* channelData, int channels, int numSamples,
                                MeterReadings& readings)
{
    (void) channels;   // the engine measures the channels it was prepared for
    beginBlock();
    process (channelData, numSamples);
    endBlock (readings);
}

void MeterEngine::beginBlock() noexcept
{
    blockPeak.fill (0.0);
    blockTruePeakHighest.fill (0.0);
}

void MeterEngine::process (const float* const* channelData, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto n = std::min ({ numSamples - done, chunkSize, subBlockLength - subBlockFill });
        processSegment (*this, nullptr, channelData, done, n);
        countSamples (n);
        done += n;
    }
}

void MeterEngine::processWithMonoSum (MeterEngine& stereo, MeterEngine& monoSum,
                                      const float* const* channelData, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto n = std::min ({ numSamples - done, chunkSize, stereo.subBlockLength - stereo.subBlockFill,
                                   monoSum.subBlockLength - monoSum.subBlockFill });
        processSegment (stereo, &monoSum, channelData, done, n);
        stereo.countSamples (n);
        monoSum.countSamples (n);
        done += n;
    }
}

void MeterEngine::countSamples (int numSamples) noexcept
{
    subBlockFill += numSamples;
    if (subBlockFill == subBlockLength)
        completeSubBlock();
}

void MeterEngine::endBlock (MeterReadings& readings) const noexcept
{
    readings.momentaryLufs = (float) momentary;
    readings.shortTermLufs = (float) shortTerm;
    readings.blockPeakLeftDbfs = amplitudeToDb (blockPeak[0]);
    readings.blockPeakRightDbfs = amplitudeToDb (blockPeak[numChannels == 2 ? 1 : 0]);
    readings.truePeakLeftDbtp = amplitudeToDb (truePeakHighest[0]);
    readings.truePeakRightDbtp = numChannels == 2 ? amplitudeToDb (truePeakHighest[1]) : MeterReadings::missingLevel;

    readings.correlation = 1.0f;
    readings.correlationIsValid = false;
    if (numChannels == 2 && ! (avgLL < 1e-10 || avgRR < 1e-10))
    {
        const auto c = avgLR / std::sqrt (avgLL * avgRR);
        if (std::isfinite (c))
        {
            readings.correlation = (float) std::clamp (c, -1.0, 1.0);
            readings.correlationIsValid = true;
        }
    }
}

//==============================================================================
// The per-sample work, in two forms: portable code that follows the formulas term by term, and
// AVX2/FMA kernels that K-weight up to four signals in one vector and interpolate the true peak
// four output samples at a time. The two agree to rounding (the tests compare them).

namespace
{
    struct FilterLane
    {
        const double* input;
        double* shelfState;
        double* highPassState;
        double* energy;
    };

    // The interpolator's phases reversed, so that output p of input i is sum_j taps[p][j] * x[i + j],
    // where x[i + 11] is the newest sample.
    struct ReversedTaps
    {
        double taps[4][12];

        constexpr ReversedTaps() : taps()
        {
            for (int p = 0; p < 4; ++p)
                for (int j = 0; j < 12; ++j)
                    taps[p][j] = interpolator[p][11 - j];
        }
    };
    constexpr ReversedTaps reversed;

    void widenPortable (const float* in, double* out, int n, double& peak) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const double v = in[i];
            out[i] = v;
            const auto a = std::abs (v);
            if (a > peak)
                peak = a;
        }
    }

    void kWeightPortable (const MeterEngine::Biquad& s, const MeterEngine::Biquad& h,
                          const FilterLane* lanes, int numLanes, int n) noexcept
    {
        for (int l = 0; l < numLanes; ++l)
        {
            const auto& lane = lanes[l];
            double x1 = lane.shelfState[0], x2 = lane.shelfState[1], y1 = lane.shelfState[2], y2 = lane.shelfState[3];
            double u1 = lane.highPassState[0], u2 = lane.highPassState[1], z1 = lane.highPassState[2], z2 = lane.highPassState[3];
            double energy = *lane.energy;
            for (int i = 0; i < n; ++i)
            {
                const double x = lane.input[i];
                const double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
                x2 = x1; x1 = x; y2 = y1; y1 = y;
                const double z = h.b0 * y + h.b1 * u1 + h.b2 * u2 - h.a1 * z1 - h.a2 * z2;
                u2 = u1; u1 = y; z2 = z1; z1 = z;
                energy += z * z;
            }
            lane.shelfState[0] = x1; lane.shelfState[1] = x2; lane.shelfState[2] = y1; lane.shelfState[3] = y2;
            lane.highPassState[0] = u1; lane.highPassState[1] = u2; lane.highPassState[2] = z1; lane.highPassState[3] = z2;
            *lane.energy = energy;
        }
    }

    // x points at the oldest of the 11 samples ahead of the n new ones.
    double truePeakPortable (const double* x, int n, double highest) noexcept
    {
        for (int i = 0; i < n; ++i)
            for (int p = 0; p < 4; ++p)
            {
                double y = 0.0;
                for (int t = 0; t < 12; ++t)
                    y += interpolator[p][t] * x[i + 11 - t];
                const auto a = std::abs (y);
                if (a > highest)
                    highest = a;
            }
        return highest;
    }

    void correlatePortable (const double* l, const double* r, int n, double a,
                            double& lr, double& ll, double& rr) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const double L = l[i], R = r[i];
            lr += (L * R - lr) * a;
            ll += (L * L - ll) * a;
            rr += (R * R - rr) * a;
        }
    }

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #define TONNIKA_AVX2_KERNELS 1
 #define TONNIKA_AVX2 __attribute__ ((target ("avx2,fma")))

    TONNIKA_AVX2 void widenAvx2 (const float* in, double* out, int n, double& peak) noexcept
    {
        const auto signMask = _mm256_set1_pd (-0.0);
        auto highest = _mm256_set1_pd (peak);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto v = _mm256_cvtps_pd (_mm_loadu_ps (in + i));
            _mm256_storeu_pd (out + i, v);
            highest = _mm256_max_pd (_mm256_andnot_pd (signMask, v), highest);   // a NaN leaves the peak alone
        }
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, highest);
        for (auto v : lanes)
            if (v > peak)
                peak = v;
        widenPortable (in + i, out + i, n - i, peak);
    }

    TONNIKA_AVX2 void kWeightAvx2 (const MeterEngine::Biquad& s, const MeterEngine::Biquad& h,
                                   const FilterLane* lanes, int numLanes, int n) noexcept
    {
        // Unused lanes repeat lane 0 and are not written back.
        const FilterLane* lane[4];
        for (int l = 0; l < 4; ++l)
            lane[l] = lanes + (l < numLanes ? l : 0);

        // The states, one vector per state variable with a lane per signal.
        alignas (32) double in[9][4];
        for (int l = 0; l < 4; ++l)
        {
            for (int k = 0; k < 4; ++k)
            {
                in[k][l] = lane[l]->shelfState[k];
                in[4 + k][l] = lane[l]->highPassState[k];
            }
            in[8][l] = *lane[l]->energy;
        }
        auto x1 = _mm256_load_pd (in[0]), x2 = _mm256_load_pd (in[1]), y1 = _mm256_load_pd (in[2]), y2 = _mm256_load_pd (in[3]);
        auto u1 = _mm256_load_pd (in[4]), u2 = _mm256_load_pd (in[5]), z1 = _mm256_load_pd (in[6]), z2 = _mm256_load_pd (in[7]);
        auto energy = _mm256_load_pd (in[8]);

        const auto sb0 = _mm256_set1_pd (s.b0), sb1 = _mm256_set1_pd (s.b1), sb2 = _mm256_set1_pd (s.b2);
        const auto sa1 = _mm256_set1_pd (s.a1), sa2 = _mm256_set1_pd (s.a2);
        const auto hb0 = _mm256_set1_pd (h.b0), hb1 = _mm256_set1_pd (h.b1), hb2 = _mm256_set1_pd (h.b2);
        const auto ha1 = _mm256_set1_pd (h.a1), ha2 = _mm256_set1_pd (h.a2);
        const double* in0 = lane[0]->input;
        const double* in1 = lane[1]->input;
        const double* in2 = lane[2]->input;
        const double* in3 = lane[3]->input;

        for (int i = 0; i < n; ++i)
        {
            const auto x = _mm256_set_pd (in3[i], in2[i], in1[i], in0[i]);
            // The feedback terms come last, a2 before a1, so only one fused step waits on the
            // previous output.
            auto y = _mm256_fmadd_pd (sb2, x2, _mm256_fmadd_pd (sb1, x1, _mm256_mul_pd (sb0, x)));
            y = _mm256_fnmadd_pd (sa1, y1, _mm256_fnmadd_pd (sa2, y2, y));
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            auto z = _mm256_fmadd_pd (hb2, u2, _mm256_fmadd_pd (hb1, u1, _mm256_mul_pd (hb0, y)));
            z = _mm256_fnmadd_pd (ha1, z1, _mm256_fnmadd_pd (ha2, z2, z));
            u2 = u1; u1 = y; z2 = z1; z1 = z;
            energy = _mm256_fmadd_pd (z, z, energy);
        }

        alignas (32) double out[9][4];
        const __m256d states[9] = { x1, x2, y1, y2, u1, u2, z1, z2, energy };
        for (int k = 0; k < 9; ++k)
            _mm256_store_pd (out[k], states[k]);
        for (int l = 0; l < numLanes; ++l)
        {
            for (int k = 0; k < 4; ++k)
            {
                lanes[l].shelfState[k] = out[k][l];
                lanes[l].highPassState[k] = out[4 + k][l];
            }
            *lanes[l].energy = out[8][l];
        }
    }

    // Four consecutive outputs of each phase at a time; each phase's sum is split in two halves
    // so that the additions do not all wait on one another.
    TONNIKA_AVX2 double truePeakAvx2 (const double* x, int n, double highest) noexcept
    {
        const auto signMask = _mm256_set1_pd (-0.0);
        auto top = _mm256_set1_pd (highest);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            __m256d a[4], b[4];
            for (int p = 0; p < 4; ++p)
            {
                a[p] = _mm256_setzero_pd();
                b[p] = _mm256_setzero_pd();
            }
            for (int j = 0; j < 6; ++j)
            {
                const auto va = _mm256_loadu_pd (x + i + j);
                const auto vb = _mm256_loadu_pd (x + i + j + 6);
                for (int p = 0; p < 4; ++p)
                {
                    a[p] = _mm256_fmadd_pd (_mm256_set1_pd (reversed.taps[p][j]), va, a[p]);
                    b[p] = _mm256_fmadd_pd (_mm256_set1_pd (reversed.taps[p][j + 6]), vb, b[p]);
                }
            }
            for (int p = 0; p < 4; ++p)
                top = _mm256_max_pd (_mm256_andnot_pd (signMask, _mm256_add_pd (a[p], b[p])), top);
        }
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, top);
        for (auto v : lanes)
            if (v > highest)
                highest = v;
        return truePeakPortable (x + i, n - i, highest);
    }

    // The averages as avg = avg * k + a * product with k = 1 - a, four samples per step:
    // avg' = k^4 avg + a (k^3 p0 + k^2 p1 + k p2 + p3), so only one fused step per four samples waits
    // on the previous value.
    TONNIKA_AVX2 void correlateAvx2 (const double* l, const double* r, int n, double a,
                                     double& lr, double& ll, double& rr) noexcept
    {
        const auto k = 1.0 - a;
        const auto weights = _mm256_set_pd (a, a * k, a * k * k, a * k * k * k);
        const auto k4 = _mm256_set1_pd (k * k * k * k);
        auto avg = _mm256_set_pd (0.0, rr, ll, lr);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto vl = _mm256_loadu_pd (l + i), vr = _mm256_loadu_pd (r + i);
            const auto plr = _mm256_mul_pd (_mm256_mul_pd (vl, vr), weights);
            const auto pll = _mm256_mul_pd (_mm256_mul_pd (vl, vl), weights);
            const auto prr = _mm256_mul_pd (_mm256_mul_pd (vr, vr), weights);
            const auto pairs = _mm256_hadd_pd (plr, pll);                        // lr01 ll01 lr23 ll23
            const auto rightPairs = _mm256_hadd_pd (prr, _mm256_setzero_pd());  // rr01 0 rr23 0
            const auto sums = _mm256_add_pd (_mm256_permute2f128_pd (pairs, rightPairs, 0x20),
                                             _mm256_permute2f128_pd (pairs, rightPairs, 0x31));
            avg = _mm256_fmadd_pd (avg, k4, sums);
        }
        alignas (32) double out[4];
        _mm256_store_pd (out, avg);
        lr = out[0];
        ll = out[1];
        rr = out[2];
        for (; i < n; ++i)
        {
            const double L = l[i], R = r[i];
            lr = lr * k + a * (L * R);
            ll = ll * k + a * (L * L);
            rr = rr * k + a * (R * R);
        }
    }

    bool detectVectorKernels() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }
#else
    bool detectVectorKernels() noexcept { return false; }
#endif

    std::atomic<bool>& vectorKernelsOn()
    {
        static std::atomic<bool> on { detectVectorKernels() };
        return on;
    }
}

bool MeterEngine::vectorKernelsAvailable() noexcept
{
    static const bool available = detectVectorKernels();
    return available;
}

void MeterEngine::useVectorKernels (bool shouldUse) noexcept
{
    vectorKernelsOn().store (shouldUse && vectorKernelsAvailable());
}

void MeterEngine::processSegment (MeterEngine& e, MeterEngine* monoSum, const float* const* channelData,
                                  int offset, int n) noexcept
{
#if TONNIKA_AVX2_KERNELS
    const bool vector = vectorKernelsOn().load (std::memory_order_relaxed);
    const auto widen = vector ? widenAvx2 : widenPortable;
    const auto kWeight = vector ? kWeightAvx2 : kWeightPortable;
    const auto truePeak = vector ? truePeakAvx2 : truePeakPortable;
    const auto correlate = vector ? correlateAvx2 : correlatePortable;
#else
    const auto widen = widenPortable;
    const auto kWeight = kWeightPortable;
    const auto truePeak = truePeakPortable;
    const auto correlate = correlatePortable;
#endif

    FilterLane lanes[3];
    int numLanes = 0;
    for (int c = 0; c < e.numChannels; ++c)
    {
        double* in = e.widened[(size_t) c].data() + history;
        widen (channelData[c] + offset, in, n, e.blockPeak[(size_t) c]);
        lanes[numLanes++] = { in, e.shelfState[(size_t) c].data(), e.highPassState[(size_t) c].data(),
                              &e.channelEnergy[(size_t) c] };
    }

    if (monoSum != nullptr)
    {
        // The half-sum in single precision, as a file summed to mono would hold it.
        const float* l = channelData[0] + offset;
        const float* r = channelData[e.numChannels == 2 ? 1 : 0] + offset;
        double* in = monoSum->widened[0].data() + history;
        for (int i = 0; i < n; ++i)
            in[i] = (double) ((l[i] + r[i]) * 0.5f);
        lanes[numLanes++] = { in, monoSum->shelfState[0].data(), monoSum->highPassState[0].data(),
                              &monoSum->channelEnergy[0] };
    }

    kWeight (e.shelf, e.highPass, lanes, numLanes, n);

    if (e.loudnessOnly)
        return;

    if (e.numChannels == 2)
        correlate (e.widened[0].data() + history, e.widened[1].data() + history, n, e.alpha,
                   e.avgLR, e.avgLL, e.avgRR);

    for (int c = 0; c < e.numChannels; ++c)
    {
        auto* w = e.widened[(size_t) c].data();
        auto& blockHighest = e.blockTruePeakHighest[(size_t) c];
        blockHighest = truePeak (w, n, blockHighest);
        e.truePeakHighest[(size_t) c] = std::max (e.truePeakHighest[(size_t) c], blockHighest);
        std::memmove (w, w + n, sizeof (double) * history);
    }
}

double MeterEngine::windowLoudness (int subBlocks) const noexcept
{
    if (subBlocksDone < subBlocks)
        return missingLevel;
    double sum = 0.0;
    for (int k = subBlocks; k >= 1; --k)
        sum += powerRing[(size_t) ((ringNext - k + powerRingSize) % powerRingSize)];
    return powerToLufs (sum / subBlocks);
}

void MeterEngine::completeSubBlock() noexcept
{
    double power = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        lastChannelPower[(size_t) c] = channelEnergy[(size_t) c] / subBlockLength;
        power += lastChannelPower[(size_t) c];
    }
    channelEnergy.fill (0.0);
    subBlockFill = 0;
    addSubBlockPower (power);
}

void MeterEngine::addSubBlockPower (double power) noexcept
{
    powerRing[(size_t) ringNext] = power;
    ringNext = (ringNext + 1) % powerRingSize;
    ++subBlocksDone;

    momentary = windowLoudness (momentarySubBlocks);
    if (subBlocksDone >= momentarySubBlocks)
        if (const auto bin = histogramBin (momentary); bin >= 0)
            ++momentaryBins[(size_t) bin];

    shortTerm = windowLoudness (powerRingSize);
    if (subBlocksDone >= powerRingSize)
    {
        if (const auto bin = histogramBin (shortTerm); bin >= 0)
        {
            ++shortTermBins[(size_t) bin];
            ++shortTermValues;
        }
    }
}

void MeterEngine::computeGatedReadings (MeterReadings& readings) const
{
    readings.integratedLufs = (float) integratedFromHistogram (momentaryBins.data());
    const auto range = rangeFromHistogram (shortTermBins.data(), shortTermValues);
    readings.rangeLu = (float) range.rangeLu;
    readings.rangeLowLufs = (float) range.lowLufs;
    readings.rangeHighLufs = (float) range.highLufs;
    readings.rangeIsValid = shortTermValues >= 600;
}
