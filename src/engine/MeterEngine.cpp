#include "engine/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    for (auto& h : tpHistory)
        h.assign ((size_t) (tpTaps - 1 + chunkSize), 0.0);
}

void MeterEngine::prepare (double sampleRate, int channels)
{
    numChannels = std::clamp (channels, 1, 2);
    rate = sampleRate;

    kWeighting (sampleRate, shelf, highPass);
    for (auto& s : shelfState)
        s.fill (0.0);
    for (auto& s : highPassState)
        s.fill (0.0);
    channelEnergy.fill (0.0);
    subBlockLength = (int) std::max (1LL, std::llround (sampleRate * 0.1));
    subBlockFill = 0;
    powerRing.fill (0.0);
    ringNext = 0;
    subBlocksDone = 0;
    std::fill (momentaryBins.begin(), momentaryBins.end(), 0u);
    std::fill (shortTermBins.begin(), shortTermBins.end(), 0u);
    shortTermValues = 0;
    momentary = shortTerm = missingLevel;

    for (auto& h : tpHistory)
        std::fill (h.begin(), h.end(), 0.0);
    truePeakHighest.fill (0.0);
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
}

void MeterEngine::process (const float* const* channelData, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto n = std::min ({ numSamples - done, chunkSize, subBlockLength - subBlockFill });
        processSegment (channelData, done, n);
        done += n;
        subBlockFill += n;
        if (subBlockFill == subBlockLength)
            completeSubBlock();
    }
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

void MeterEngine::processSegment (const float* const* channelData, int offset, int numSamples) noexcept
{
    constexpr int keep = tpTaps - 1;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = channelData[c] + offset;
        double* hist = tpHistory[(size_t) c].data();
        double* in = hist + keep;

        auto peak = blockPeak[(size_t) c];
        for (int i = 0; i < numSamples; ++i)
        {
            const double v = x[i];
            in[i] = v;
            const auto a = std::abs (v);
            if (a > peak)
                peak = a;
        }
        blockPeak[(size_t) c] = peak;

        // K-weighting: two direct-form-I sections, then the squared output into the sub-block sum.
        auto& s1 = shelfState[(size_t) c];
        auto& s2 = highPassState[(size_t) c];
        double x1 = s1[0], x2 = s1[1], y1 = s1[2], y2 = s1[3];
        double u1 = s2[0], u2 = s2[1], z1 = s2[2], z2 = s2[3];
        double energy = channelEnergy[(size_t) c];
        for (int i = 0; i < numSamples; ++i)
        {
            const double v = in[i];
            const double y = shelf.b0 * v + shelf.b1 * x1 + shelf.b2 * x2 - shelf.a1 * y1 - shelf.a2 * y2;
            x2 = x1; x1 = v; y2 = y1; y1 = y;
            const double z = highPass.b0 * y + highPass.b1 * u1 + highPass.b2 * u2 - highPass.a1 * z1 - highPass.a2 * z2;
            u2 = u1; u1 = y; z2 = z1; z1 = z;
            energy += z * z;
        }
        s1 = { x1, x2, y1, y2 };
        s2 = { u1, u2, z1, z2 };
        channelEnergy[(size_t) c] = energy;

        // True peak: the four interpolated values for every input sample; the input itself is not compared.
        auto highest = truePeakHighest[(size_t) c];
        for (int i = 0; i < numSamples; ++i)
        {
            const double* newest = in + i;
            for (int p = 0; p < 4; ++p)
            {
                double y = 0.0;
                for (int t = 0; t < tpTaps; ++t)
                    y += interpolator[p][t] * newest[-t];
                const auto a = std::abs (y);
                if (a > highest)
                    highest = a;
            }
        }
        truePeakHighest[(size_t) c] = highest;
        std::memmove (hist, hist + numSamples, sizeof (double) * keep);
    }

    if (numChannels == 2)
    {
        const float* l = channelData[0] + offset;
        const float* r = channelData[1] + offset;
        double lr = avgLR, ll = avgLL, rr = avgRR;
        const double a = alpha;
        for (int i = 0; i < numSamples; ++i)
        {
            const double L = l[i], R = r[i];
            lr += (L * R - lr) * a;
            ll += (L * L - ll) * a;
            rr += (R * R - rr) * a;
        }
        avgLR = lr; avgLL = ll; avgRR = rr;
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
        power += channelEnergy[(size_t) c] / subBlockLength;

    powerRing[(size_t) ringNext] = power;
    ringNext = (ringNext + 1) % powerRingSize;
    ++subBlocksDone;
    channelEnergy.fill (0.0);
    subBlockFill = 0;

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
