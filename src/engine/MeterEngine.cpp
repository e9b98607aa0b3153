#include "engine/MeterEngine.h"

#include "engine/MeterRules.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <limits>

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
                gated[(size_t) b] = MeterEngine::lufsToPower (c);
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

double MeterEngine::powerToLufs (double meanPower) noexcept
{
    // A power that is not a positive number (silence, or a file holding NaNs) has no loudness.
    return meanPower > 0.0 ? 10.0 * std::log10 (meanPower) + loudnessOffset : missingLevel;
}

double MeterEngine::lufsToPower (double lufs) noexcept
{
    return meterrules::isMissing (lufs) ? 0.0 : std::pow (10.0, (lufs - loudnessOffset) / 10.0);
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
    if (! (lufs > absoluteGateLufs))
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
    for (auto& w : single)
        w.assign ((size_t) (history + chunkSize), 0.0f);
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
    subBlockLength = (int) meterrules::blockLength (sampleRate);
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
    for (auto& w : single)
        std::fill (w.begin(), w.end(), 0.0f);
    truePeakHighest.fill (0.0);
    blockTruePeakMost.fill (0.0);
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
    blockTruePeakMost.fill (0.0);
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

    // No output of the interpolator exceeds this many times the largest of the 12 inputs it is made
    // from: the largest sum of one phase's absolute taps, with room for the rounding of the sums.
    constexpr double interpolatorGain = []
    {
        double largest = 0.0;
        for (const auto& phase : interpolator)
        {
            double sum = 0.0;
            for (auto tap : phase)
                sum += tap < 0.0 ? -tap : tap;
            largest = sum > largest ? sum : largest;
        }
        return largest * (1.0 + 1.0e-9);
    }();

    // Outputs are interpolated in stretches of this many; a stretch whose inputs are too quiet to
    // raise the highest true peak so far is passed over. A multiple of four, so the kernels group
    // the outputs as they would without the stretches, and the result is the same to the last bit.
    constexpr int peakStretch = 64;

    // Widens n samples to double, raising `peak` to their largest magnitude; true when they are all
    // zero (digital silence).
    bool widenPortable (const float* in, double* out, int n, double& peak) noexcept
    {
        bool silent = true;
        for (int i = 0; i < n; ++i)
        {
            const double v = in[i];
            out[i] = v;
            const auto a = std::abs (v);
            if (a > peak)
                peak = a;
            silent = silent && v == 0.0;
        }
        return silent;
    }

    // The half-sum of two channels in single precision, as a file summed to mono would hold it, widened;
    // true when it is all zero.
    bool halfSumPortable (const float* l, const float* r, double* out, int n) noexcept
    {
        bool silent = true;
        for (int i = 0; i < n; ++i)
        {
            out[i] = (double) ((l[i] + r[i]) * 0.5f);
            silent = silent && out[i] == 0.0;
        }
        return silent;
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

    // The largest magnitude among n samples (NaN passed over, as the peaks pass it over).
    double largestMagnitudePortable (const double* x, int n) noexcept
    {
        double largest = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const auto a = std::abs (x[i]);
            if (a > largest)
                largest = a;
        }
        return largest;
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

    TONNIKA_AVX2 bool widenAvx2 (const float* in, double* out, int n, double& peak) noexcept
    {
        // Two running maxima, so that the comparisons need not wait on one another. Any bit of a
        // magnitude (a NaN's too) shows the samples are not silence.
        const auto signMask = _mm256_set1_pd (-0.0);
        auto highest = _mm256_set1_pd (peak), other = highest, bits = _mm256_setzero_pd();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const auto v = _mm256_cvtps_pd (_mm_loadu_ps (in + i)), w = _mm256_cvtps_pd (_mm_loadu_ps (in + i + 4));
            _mm256_storeu_pd (out + i, v);
            _mm256_storeu_pd (out + i + 4, w);
            const auto a = _mm256_andnot_pd (signMask, v), b = _mm256_andnot_pd (signMask, w);
            highest = _mm256_max_pd (a, highest);   // a NaN leaves the peak alone
            other = _mm256_max_pd (b, other);
            bits = _mm256_or_pd (bits, _mm256_or_pd (a, b));
        }
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, _mm256_max_pd (highest, other));
        for (auto v : lanes)
            if (v > peak)
                peak = v;
        const auto silent = _mm256_testz_si256 (_mm256_castpd_si256 (bits), _mm256_castpd_si256 (bits)) != 0;
        return widenPortable (in + i, out + i, n - i, peak) && silent;
    }

    TONNIKA_AVX2 bool halfSumAvx2 (const float* l, const float* r, double* out, int n) noexcept
    {
        const auto half = _mm256_set1_ps (0.5f), signMask = _mm256_set1_ps (-0.0f);
        auto bits = _mm256_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const auto sum = _mm256_mul_ps (_mm256_add_ps (_mm256_loadu_ps (l + i), _mm256_loadu_ps (r + i)), half);
            _mm256_storeu_pd (out + i, _mm256_cvtps_pd (_mm256_castps256_ps128 (sum)));
            _mm256_storeu_pd (out + i + 4, _mm256_cvtps_pd (_mm256_extractf128_ps (sum, 1)));
            bits = _mm256_or_ps (bits, _mm256_andnot_ps (signMask, sum));
        }
        const auto silent = _mm256_testz_si256 (_mm256_castps_si256 (bits), _mm256_castps_si256 (bits)) != 0;
        return halfSumPortable (l + i, r + i, out + i, n - i) && silent;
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

    // A lane whose input is digital silence for the whole piece. Its filters decay into the
    // subnormal numbers, where the processor slows to a crawl, and settle there: the shelf on an
    // output that repeats for ever, the high-pass a while later. This follows the same steps as
    // kWeightAvx2 one lane at a time, to the last bit, but passes over what cannot change: once the
    // shelf repeats, the high-pass sees a constant input and runs alone; once both repeat and the
    // energy no longer grows, the rest of the piece leaves everything as it is.
    struct SilentLane
    {
        const MeterEngine::Biquad& s;
        const MeterEngine::Biquad& h;
        double x1, x2, y1, y2, u1, u2, z1, z2, energy;

        TONNIKA_AVX2 static double fma (double a, double b, double c) noexcept
        {
            return _mm_cvtsd_f64 (_mm_fmadd_sd (_mm_set_sd (a), _mm_set_sd (b), _mm_set_sd (c)));
        }
        TONNIKA_AVX2 static double fnma (double a, double b, double c) noexcept
        {
            return _mm_cvtsd_f64 (_mm_fnmadd_sd (_mm_set_sd (a), _mm_set_sd (b), _mm_set_sd (c)));
        }
        static bool same (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof (double)) == 0; }

        TONNIKA_AVX2 double shelfOutput() const noexcept
        {
            const auto y = fma (s.b2, x2, fma (s.b1, x1, s.b0 * 0.0));
            return fnma (s.a1, y1, fnma (s.a2, y2, y));
        }
        TONNIKA_AVX2 double highPassFeed (double y) const noexcept { return fma (h.b2, u2, fma (h.b1, u1, h.b0 * y)); }
        TONNIKA_AVX2 double highPassOutput (double feed) const noexcept { return fnma (h.a1, z1, fnma (h.a2, z2, feed)); }

        TONNIKA_AVX2 void step() noexcept
        {
            const auto y = shelfOutput();
            x2 = x1; x1 = 0.0; y2 = y1; y1 = y;
            const auto z = highPassOutput (highPassFeed (y));
            u2 = u1; u1 = y; z2 = z1; z1 = z;
            energy = fma (z, z, energy);
        }

        TONNIKA_AVX2 void run (int n) noexcept
        {
            for (int i = 0; i < n;)
            {
                // The shelf's output repeats: it feeds the high-pass the same value from now on.
                if (same (x1, 0.0) && same (x2, 0.0) && same (y2, y1) && same (u1, y1) && same (u2, y1)
                    && same (shelfOutput(), y1))
                {
                    const auto feed = highPassFeed (y1);
                    const auto z = highPassOutput (feed);
                    if (same (z2, z1) && same (z, z1) && same (fma (z, z, energy), energy))
                        return;   // nothing changes any more

                    // Quick while every value stays clear of the subnormal range.
                    if (same (feed, 0.0))
                        for (; i < n && std::abs (z1) > 1.0e-150 && std::abs (z2) > 1.0e-150; ++i)
                        {
                            const auto next = highPassOutput (feed);
                            z2 = z1; z1 = next;
                            energy = fma (next, next, energy);
                        }
                    if (i == n)
                        return;
                }
                step();
                ++i;
            }
        }
    };

    TONNIKA_AVX2 void kWeightSilentAvx2 (const MeterEngine::Biquad& s, const MeterEngine::Biquad& h,
                                         const FilterLane& lane, int n) noexcept
    {
        SilentLane l { s, h, lane.shelfState[0], lane.shelfState[1], lane.shelfState[2], lane.shelfState[3],
                       lane.highPassState[0], lane.highPassState[1], lane.highPassState[2], lane.highPassState[3],
                       *lane.energy };
        l.run (n);
        lane.shelfState[0] = l.x1; lane.shelfState[1] = l.x2; lane.shelfState[2] = l.y1; lane.shelfState[3] = l.y2;
        lane.highPassState[0] = l.u1; lane.highPassState[1] = l.u2; lane.highPassState[2] = l.z1; lane.highPassState[3] = l.z2;
        *lane.energy = l.energy;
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

    TONNIKA_AVX2 double largestMagnitudeAvx2 (const double* x, int n) noexcept
    {
        const auto signMask = _mm256_set1_pd (-0.0);
        auto top = _mm256_setzero_pd(), other = top;
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            top = _mm256_max_pd (_mm256_andnot_pd (signMask, _mm256_loadu_pd (x + i)), top);
            other = _mm256_max_pd (_mm256_andnot_pd (signMask, _mm256_loadu_pd (x + i + 4)), other);
        }
        if (i + 4 <= n)
        {
            top = _mm256_max_pd (_mm256_andnot_pd (signMask, _mm256_loadu_pd (x + i)), top);
            i += 4;
        }
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, _mm256_max_pd (top, other));
        auto largest = largestMagnitudePortable (x + i, n - i);
        for (auto v : lanes)
            if (v > largest)
                largest = v;
        return largest;
    }

    // The interpolator's outputs in single precision, eight consecutive ones at a time, as a first look:
    // the largest magnitude of each of the eight over the four phases. The last two phases are the
    // first two backwards, so with x folded about the middle of the twelve (s = x[j] + x[11 - j],
    // d = x[j] - x[11 - j]) a pair's outputs are (S + D) / 2 and (S - D) / 2, S and D sums of six over
    // the folds with the sums and differences of mirrored taps, and the larger magnitude of the two
    // is (|S| + |D|) / 2. The taps are multiples of 2^-16, so they and their sums and differences are
    // exact in single precision; the inputs came in single precision.
    struct FoldedTaps
    {
        float sum[2][6], difference[2][6];

        constexpr FoldedTaps() : sum(), difference()
        {
            for (int p = 0; p < 2; ++p)
                for (int j = 0; j < 6; ++j)
                {
                    sum[p][j] = (float) (reversed.taps[p][j] + reversed.taps[p][11 - j]);
                    difference[p][j] = (float) (reversed.taps[p][j] - reversed.taps[p][11 - j]);
                }
        }
    };
    constexpr FoldedTaps folded;

    TONNIKA_AVX2 __m256 truePeakLookAvx2 (const float* x) noexcept
    {
        const auto signMask = _mm256_set1_ps (-0.0f);
        __m256 S[2], D[2];
        for (int p = 0; p < 2; ++p)
            S[p] = D[p] = _mm256_setzero_ps();
        for (int j = 0; j < 6; ++j)
        {
            const auto front = _mm256_loadu_ps (x + j), back = _mm256_loadu_ps (x + 11 - j);
            const auto sum = _mm256_add_ps (front, back), difference = _mm256_sub_ps (front, back);
            for (int p = 0; p < 2; ++p)
            {
                S[p] = _mm256_fmadd_ps (_mm256_set1_ps (folded.sum[p][j]), sum, S[p]);
                D[p] = _mm256_fmadd_ps (_mm256_set1_ps (folded.difference[p][j]), difference, D[p]);
            }
        }
        const auto larger = [&] (int p) TONNIKA_AVX2
        {
            return _mm256_add_ps (_mm256_andnot_ps (signMask, S[p]), _mm256_andnot_ps (signMask, D[p]));
        };
        return _mm256_mul_ps (_mm256_max_ps (larger (0), larger (1)), _mm256_set1_ps (0.5f));
    }

    // truePeakAvx2 over a stretch whose inputs are at most `largest` in magnitude, taking the first look
    // in single precision: eight outputs whose look stays clearly below the highest peak so far are not
    // worked out again. The look differs from the double-precision outputs by less than 12 roundings
    // of 2^-24 on sums of at most interpolatorGain times the largest input, well inside the margin; the
    // others are worked out as truePeakAvx2 would, so the result is the same to the last bit.
    TONNIKA_AVX2 double truePeakLookingFirstAvx2 (const double* x, const float* look, int n, double highest,
                                                  double largest) noexcept
    {
        const auto margin = 1.0e-5 * interpolatorGain * largest;

        // Eight outputs are passed over when every one's look is at most the highest less the margin
        // (rounded down to single precision). A NaN sample makes a NaN look, which compares false
        // and has its outputs worked out.
        const auto limitFor = [margin] (double peak)
        {
            auto below = (float) (peak - margin);
            if ((double) below > peak - margin)
                below = std::nextafter (below, -std::numeric_limits<float>::infinity());
            return below;
        };
        auto limit = _mm256_set1_ps (limitFor (highest));

        // Before the look, the plainer bound for the eight outputs alone: their 19 inputs times the
        // gain (in single precision, rounded down, so never above what the double sum could reach).
        const auto inputLimitFor = [] (double peak)
        {
            auto below = (float) (peak / interpolatorGain * (1.0 - 1.0e-6));
            if ((double) below * interpolatorGain > peak)
                below = std::nextafter (below, -std::numeric_limits<float>::infinity());
            return below;
        };
        const auto signMask = _mm256_set1_ps (-0.0f);
        auto inputLimit = _mm256_set1_ps (inputLimitFor (highest));

        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const auto inputs = _mm256_max_ps (_mm256_max_ps (_mm256_andnot_ps (signMask, _mm256_loadu_ps (look + i)),
                                                               _mm256_andnot_ps (signMask, _mm256_loadu_ps (look + i + 8))),
                                               _mm256_andnot_ps (signMask, _mm256_loadu_ps (look + i + 11)));
            if (_mm256_movemask_ps (_mm256_cmp_ps (inputs, inputLimit, _CMP_LE_OQ)) == 0xff)
                continue;

            const auto clear = _mm256_cmp_ps (truePeakLookAvx2 (look + i), limit, _CMP_LE_OQ);
            if (_mm256_movemask_ps (clear) != 0xff)
            {
                const auto before = highest;
                highest = truePeakAvx2 (x + i, 8, highest);
                if (highest != before)
                {
                    limit = _mm256_set1_ps (limitFor (highest));
                    inputLimit = _mm256_set1_ps (inputLimitFor (highest));
                }
            }
        }
        return truePeakAvx2 (x + i, n - i, highest);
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

namespace
{
    std::atomic<bool>& shortcutsOn()
    {
        static std::atomic<bool> on { true };
        return on;
    }
}

void MeterEngine::useShortcuts (bool shouldUse) noexcept
{
    shortcutsOn().store (shouldUse);
}

void MeterEngine::processSegment (MeterEngine& e, MeterEngine* monoSum, const float* const* channelData,
                                  int offset, int n) noexcept
{
    const bool shortcuts = shortcutsOn().load (std::memory_order_relaxed);
#if TONNIKA_AVX2_KERNELS
    const bool vector = vectorKernelsOn().load (std::memory_order_relaxed);
    const auto widen = vector ? widenAvx2 : widenPortable;
    const auto halfSum = vector ? halfSumAvx2 : halfSumPortable;
    const auto kWeight = vector ? kWeightAvx2 : kWeightPortable;
    const auto truePeak = vector ? truePeakAvx2 : truePeakPortable;
    const auto correlate = vector ? correlateAvx2 : correlatePortable;
    const auto largestMagnitude = vector ? largestMagnitudeAvx2 : largestMagnitudePortable;
#else
    const auto widen = widenPortable;
    const auto halfSum = halfSumPortable;
    const auto kWeight = kWeightPortable;
    const auto truePeak = truePeakPortable;
    const auto correlate = correlatePortable;
    const auto largestMagnitude = largestMagnitudePortable;
#endif

    FilterLane lanes[3];
    bool silent[3] {};
    int numLanes = 0;
    for (int c = 0; c < e.numChannels; ++c)
    {
        double* in = e.widened[(size_t) c].data() + history;
        silent[numLanes] = widen (channelData[c] + offset, in, n, e.blockPeak[(size_t) c]);
        if (! e.loudnessOnly)
            std::memcpy (e.single[(size_t) c].data() + history, channelData[c] + offset, sizeof (float) * (size_t) n);
        lanes[numLanes++] = { in, e.shelfState[(size_t) c].data(), e.highPassState[(size_t) c].data(),
                              &e.channelEnergy[(size_t) c] };
    }

    if (monoSum != nullptr)
    {
        double* in = monoSum->widened[0].data() + history;
        silent[numLanes] = halfSum (channelData[0] + offset, channelData[e.numChannels == 2 ? 1 : 0] + offset, in, n);
        lanes[numLanes++] = { in, monoSum->shelfState[0].data(), monoSum->highPassState[0].data(),
                              &monoSum->channelEnergy[0] };
    }

#if TONNIKA_AVX2_KERNELS
    if (vector && shortcuts)
    {
        // Lanes of digital silence go their own way (see SilentLane); the others together.
        FilterLane sounding[3];
        int numSounding = 0;
        for (int l = 0; l < numLanes; ++l)
        {
            if (silent[l])
                kWeightSilentAvx2 (e.shelf, e.highPass, lanes[l], n);
            else
                sounding[numSounding++] = lanes[l];
        }
        if (numSounding > 0)
            kWeight (e.shelf, e.highPass, sounding, numSounding, n);
    }
    else
#endif
    {
        kWeight (e.shelf, e.highPass, lanes, numLanes, n);
    }

    if (e.loudnessOnly)
        return;

    if (e.numChannels == 2)
        correlate (e.widened[0].data() + history, e.widened[1].data() + history, n, e.alpha,
                   e.avgLR, e.avgLL, e.avgRR);

    for (int c = 0; c < e.numChannels; ++c)
    {
        auto* w = e.widened[(size_t) c].data();
        auto* look = e.single[(size_t) c].data();
        // Measured against the highest so far in the whole file, not in the block: only then can most
        // stretches be passed over.
        auto highest = e.truePeakHighest[(size_t) c];
        auto& bound = e.blockTruePeakMost[(size_t) c];
        for (int start = 0; start < n; start += peakStretch)
        {
            const auto count = std::min (peakStretch, n - start);
            if (! shortcuts)
            {
                const auto stretchPeak = truePeak (w + start, count, 0.0);
                highest = std::max (highest, stretchPeak);
                bound = std::max (bound, stretchPeak);
                continue;
            }
            // The stretch's outputs are at most its largest input times the interpolator's gain, and
            // at most the highest so far once they have been through it.
            const auto largest = largestMagnitude (w + start, count + history);
            const auto stretchBound = largest * interpolatorGain;
            if (stretchBound <= highest)
            {
                bound = std::max (bound, stretchBound);
                continue;
            }
#if TONNIKA_AVX2_KERNELS
            if (vector)
                highest = truePeakLookingFirstAvx2 (w + start, look + start, count, highest, largest);
            else
#endif
                highest = truePeak (w + start, count, highest);
            bound = std::max (bound, std::min (stretchBound, highest));
        }
        e.truePeakHighest[(size_t) c] = highest;
        std::memmove (w, w + n, sizeof (double) * history);
        std::memmove (look, look + n, sizeof (float) * history);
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
        // Binned as published, in single precision, so that a gate over the published history (the
        // pages' reading up to the marker, an album) finds the same blocks in the same bins.
        if (const auto bin = histogramBin ((float) momentary); bin >= 0)
            ++momentaryBins[(size_t) bin];

    shortTerm = windowLoudness (powerRingSize);
    if (subBlocksDone >= powerRingSize)
    {
        if (const auto bin = histogramBin ((float) shortTerm); bin >= 0)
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
    readings.rangeIsValid = shortTermValues >= rangeValuesNeeded;
}
