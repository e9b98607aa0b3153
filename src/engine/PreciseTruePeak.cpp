#include "engine/PreciseTruePeak.h"

#include "engine/MeterEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define TONNIKA_PRECISE_AVX2 1
 #define TONNIKA_TARGET_AVX2 __attribute__ ((target ("avx2,fma")))
#endif

namespace
{
    constexpr int taps = 2 * PreciseTruePeak::halfLength;   // x[i - 47] ... x[i + 48] for a point in [i, i + 1)
    constexpr int screenHalf = 8;
    constexpr int screenTaps = 2 * screenHalf;              // x[i - 7] ... x[i + 8]

    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; term > 1e-17 * sum; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    // The sinc interpolator at distance d (in samples) from a sample, under a Kaiser window `half` samples wide.
    double kaiserSinc (double d, int half, double beta) noexcept
    {
        const auto r = d / half;
        if (std::abs (r) >= 1.0)
            return 0.0;
        const auto sinc = std::abs (d) < 1e-12 ? 1.0 : std::sin (juce::MathConstants<double>::pi * d)
                                                         / (juce::MathConstants<double>::pi * d);
        return sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
    }

    // Row k of `fine` interpolates at k / 64 past a sample: y(i + k/64) = sum_j fine[k][j] x[i - 47 + j].
    // Each row is scaled to unity gain at 0 Hz, so a constant reads exactly. The three rows of `screen`
    // interpolate at a quarter, a half and three quarters past a sample from 16 samples.
    struct Tables
    {
        std::vector<double> fine;
        float screen[3][screenTaps];

        Tables() : fine ((size_t) (PreciseTruePeak::phases * taps))
        {
            // beta 6 keeps the ripple under 0.01 dB to 0.48 of the rate with 96 taps.
            for (int k = 0; k < PreciseTruePeak::phases; ++k)
                fillRow (fine.data() + k * taps, taps, PreciseTruePeak::halfLength, 6.0, (double) k / PreciseTruePeak::phases);

            // Short, so it is cheap to run over whole stretches; beta 3 keeps it within 0.2 dB to 0.42
            // of the rate, where the 1 dB search margin still covers the points it reads low.
            for (int p = 1; p < 4; ++p)
            {
                double row[screenTaps];
                fillRow (row, screenTaps, screenHalf, 3.0, p / 4.0);
                for (int j = 0; j < screenTaps; ++j)
                    screen[p - 1][j] = (float) row[j];
            }
        }

        static void fillRow (double* row, int length, int half, double beta, double fraction)
        {
            double sum = 0.0;
            for (int j = 0; j < length; ++j)
                sum += row[j] = kaiserSinc (fraction - (j - half + 1), half, beta);
            for (int j = 0; j < length; ++j)
                row[j] /= sum;
        }
    };

    const Tables& tables()
    {
        static const Tables t;
        return t;
    }

    double dotPortable (const float* x, const double* row) noexcept
    {
        double a = 0.0, b = 0.0;
        for (int j = 0; j < taps; j += 2)
        {
            a += (double) x[j] * row[j];
            b += (double) x[j + 1] * row[j + 1];
        }
        return a + b;
    }

    // The three screen points after each of n samples, as magnitudes, and the largest of them and |x|.
    void screenPortable (const float* x, int n, float* const* points, float* largest) noexcept
    {
        const auto& s = tables().screen;
        for (int i = 0; i < n; ++i)
        {
            auto m = std::abs (x[i]);
            for (int p = 0; p < 3; ++p)
            {
                float y = 0.0f;
                for (int j = 0; j < screenTaps; ++j)
                    y += s[p][j] * x[i - screenHalf + 1 + j];
                points[p][i] = std::abs (y);
                m = std::max (m, points[p][i]);
            }
            largest[i] = m;
        }
    }

#if TONNIKA_PRECISE_AVX2
    // Four sums side by side, so that the additions do not all wait on one another.
    TONNIKA_TARGET_AVX2 double dotAvx2 (const float* x, const double* row) noexcept
    {
        __m256d sum[4] = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
        for (int j = 0; j < taps; j += 16)
            for (int k = 0; k < 4; ++k)
                sum[k] = _mm256_fmadd_pd (_mm256_cvtps_pd (_mm_loadu_ps (x + j + 4 * k)),
                                          _mm256_loadu_pd (row + j + 4 * k), sum[k]);
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, _mm256_add_pd (_mm256_add_pd (sum[0], sum[1]), _mm256_add_pd (sum[2], sum[3])));
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }

    // Eight samples at a time; the rest portably.
    TONNIKA_TARGET_AVX2 void screenAvx2 (const float* x, int n, float* const* points, float* largest) noexcept
    {
        const auto& s = tables().screen;
        const auto signMask = _mm256_set1_ps (-0.0f);
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            __m256 y[3] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
            for (int j = 0; j < screenTaps; ++j)
            {
                const auto v = _mm256_loadu_ps (x + i - screenHalf + 1 + j);
                for (int p = 0; p < 3; ++p)
                    y[p] = _mm256_fmadd_ps (_mm256_set1_ps (s[p][j]), v, y[p]);
            }
            auto m = _mm256_andnot_ps (signMask, _mm256_loadu_ps (x + i));
            for (int p = 0; p < 3; ++p)
            {
                const auto magnitude = _mm256_andnot_ps (signMask, y[p]);
                _mm256_storeu_ps (points[p] + i, magnitude);
                m = _mm256_max_ps (m, magnitude);
            }
            _mm256_storeu_ps (largest + i, m);
        }
        float* rest[3] = { points[0] + i, points[1] + i, points[2] + i };
        screenPortable (x + i, n - i, rest, largest + i);
    }
#endif

    bool useVector() noexcept
    {
#if TONNIKA_PRECISE_AVX2
        return MeterEngine::vectorKernelsAvailable();
#else
        return false;
#endif
    }

    double dot (const float* x, const double* row) noexcept
    {
#if TONNIKA_PRECISE_AVX2
        if (useVector())
            return dotAvx2 (x, row);
#endif
        return dotPortable (x, row);
    }

    void screen (const float* x, int n, float* const* points, float* largest) noexcept
    {
#if TONNIKA_PRECISE_AVX2
        if (useVector())
            return screenAvx2 (x, n, points, largest);
#endif
        screenPortable (x, n, points, largest);
    }

    const double searchFactor = std::pow (10.0, -PreciseTruePeak::searchWithinDb / 20.0);
    // How far above the band-limited value the standard 4x interpolator can read (its ripple is
    // about 0.22 dB): a stretch's band-limited peak is at least its 4x bound lowered by this.
    // 0.005 dB: how far a parabola through points an eighth of a sample apart can be from the peak.
    constexpr double coarseAccuracy = 1.0006;
    const double overReadFactor = std::pow (10.0, -0.5 / 20.0);
}

PreciseTruePeak::PreciseTruePeak()
{
    tables();
    reset();
}

void PreciseTruePeak::reset()
{
    held.assign ((size_t) reach, 0.0f);   // silence before the file
    waitingFrom = reach;
    waiting.clear();
    top = 0.0;
    done = {};
}

void PreciseTruePeak::add (const float* samples, int numSamples, double fourTimesBound)
{
    if (numSamples <= 0)
        return;
    held.insert (held.end(), samples, samples + numSamples);
    waiting.push_back ({ numSamples, fourTimesBound });
    done.samples += numSamples;
    searchReady (false);
}

void PreciseTruePeak::finish()
{
    held.insert (held.end(), (size_t) reach, 0.0f);   // silence after the file
    searchReady (true);
}

void PreciseTruePeak::searchReady (bool atEnd)
{
    while (! waiting.empty())
    {
        const auto stretch = waiting.front();
        const auto end = waitingFrom + stretch.length;
        if (! atEnd && (int64_t) held.size() - end < reach)
            break;

        // The standard interpolator reports the neighbourhood of a sample some samples after it, so
        // the bounds of the stretches that follow within reach count too. The last few samples of a
        // file are in no bound at all: there the screen decides alone.
        auto bound = stretch.bound;
        auto covered = end;
        for (size_t k = 1; k < waiting.size() && covered < end + reach; ++k)
        {
            bound = std::max (bound, waiting[k].bound);
            covered += waiting[k].length;
        }
        search (waitingFrom, stretch.length, covered < end + reach ? std::numeric_limits<double>::infinity() : bound);
        waitingFrom = end;
        waiting.pop_front();
    }

    // Keep only the context the next stretch needs.
    const auto drop = waitingFrom - reach;
    if (drop > 0)
    {
        held.erase (held.begin(), held.begin() + drop);
        waitingFrom -= drop;
    }
}

void PreciseTruePeak::search (int64_t start, int length, double bound)
{
    // A NaN bound fails both comparisons and is searched.
    if (bound <= 0.0 || bound < top * searchFactor)
        return;
    done.searchedSamples += length;

    findCandidates (start, length, bound);
    done.candidates += (int64_t) candidates.size();

    // The highest first, so that the rest are mostly left out by the peak they set.
    std::sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b) { return a.value > b.value; });
    for (const auto& c : candidates)
    {
        if (c.value < top * searchFactor)
            break;
        ++done.refined;
        top = std::max (top, refine (c.quarter));
    }
}

void PreciseTruePeak::findCandidates (int64_t start, int length, double bound)
{
    // The screen runs from the sample before the stretch to the one after it, so that every point of
    // the stretch has both its neighbours on the quarter grid.
    candidates.clear();
    const auto n = (size_t) length + 2;
    for (auto* v : { &quarters[0], &quarters[1], &quarters[2], &largest })
        v->resize (n);
    const float* x = held.data() + start - 1;
    float* points[3] = { quarters[0].data(), quarters[1].data(), quarters[2].data() };
    screen (x, (int) n, points, largest.data());

    // The stretch's own peak is at least its 4x bound lowered by the interpolator's ripple, or what the
    // screen saw, whichever is less; nothing that cannot come within the margin of it or of the highest
    // so far need be looked at.
    const auto screenTop = *std::max_element (largest.begin() + 1, largest.end() - 1);
    const auto threshold = (float) (std::max (top, std::min (bound * overReadFactor, (double) screenTop)) * searchFactor);

    // Point k of sample i: the sample itself for k = 0, its screen points after it for 1 to 3.
    const auto at = [&] (int i, int k) { return k == 0 ? std::abs (x[i]) : points[k - 1][i]; };
    for (int i = 1; i <= length; ++i)
    {
        if (! (largest[(size_t) i] >= threshold))
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const auto value = at (i, k);
            // A flat top of two equal points counts once.
            if (value >= threshold && value > (k > 0 ? at (i, k - 1) : at (i - 1, 3))
                && value >= (k < 3 ? at (i, k + 1) : at (i + 1, 0)))
                candidates.push_back ({ 4 * (start + i - 1) + k, value });
        }
    }
}

double PreciseTruePeak::valueAt (int64_t position) const noexcept
{
    const auto sample = position >> 6;   // floor, for the positions a search reaches before the first sample
    const auto k = (int) (position & (phases - 1));
    return std::abs (dot (held.data() + sample - halfLength + 1, tables().fine.data() + k * taps));
}

// Climbs from a screen point to the nearest peak on the 64-per-sample grid: in eighths of a sample,
// then in sixteenths, then a parabola through the highest point and its two neighbours. A peak of a
// band-limited signal is at least a sample wide, so the climb does not jump between peaks.
double PreciseTruePeak::refine (int64_t quarter)
{
    auto centre = quarter * (phases / 4);
    auto value = valueAt (centre);
    double before = 0.0, after = 0.0;

    for (int step : { 8, 4 })
    {
        before = valueAt (centre - step);
        after = valueAt (centre + step);
        // A search never leaves the reach of the samples it was given (half a sample either way).
        for (int moves = 0; moves < 4 && (before > value || after > value); ++moves)
        {
            if (after > before)
            {
                centre += step;
                before = value;
                value = after;
                after = valueAt (centre + step);
            }
            else
            {
                centre -= step;
                after = value;
                value = before;
                before = valueAt (centre - step);
            }
        }

        // On the coarse grid a parabola is within 0.005 dB of the peak: a peak that cannot beat the
        // highest so far by more than that goes no further (steady tones have thousands of equal ones).
        const auto curve = before - 2.0 * value + after;
        const auto estimate = curve < 0.0 ? value - 0.125 * (after - before) * (after - before) / curve : value;
        if (step == 8 && estimate <= top * coarseAccuracy)
            return value;
        if (step == 4)
            return std::max (value, estimate);
    }
    return value;
}
