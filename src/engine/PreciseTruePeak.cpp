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
    constexpr int64_t compactAfter = 1 << 16;               // samples no longer needed, before they are dropped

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
    // interpolate at a quarter, a half and three quarters past a sample from 16 samples; `folded` is
    // the same three, folded about the middle of their taps.
    struct Tables
    {
        std::vector<double> fine;
        float screen[3][screenTaps];
        float folded[3][screenHalf];
        double outerTaps = 0.0;   // the largest sum of the magnitudes of a screen row's outer half

        Tables() : fine ((size_t) (PreciseTruePeak::phases * taps))
        {
            // beta 6 keeps the ripple under 0.01 dB to 0.48 of the rate with 96 taps.
            for (int k = 0; k < PreciseTruePeak::phases; ++k)
                fillRow (fine.data() + k * taps, taps, PreciseTruePeak::halfLength, 6.0, (double) k / PreciseTruePeak::phases);

            // Short, so it is cheap to run over whole stretches; beta 3 keeps it within 0.2 dB to 0.42
            // of the rate, where the 1 dB search margin still covers the points it reads low.
            double rows[3][screenTaps];
            for (int p = 1; p < 4; ++p)
            {
                fillRow (rows[p - 1], screenTaps, screenHalf, 3.0, p / 4.0);
                for (int j = 0; j < screenTaps; ++j)
                    screen[p - 1][j] = (float) rows[p - 1][j];
            }

            // The half-way row is symmetric and the other two mirror each other, so with
            // u = x[j] + x[15 - j] and v = x[j] - x[15 - j] (j < 8), the point a quarter past is the sum of
            // folded[0] u and folded[1] v, three quarters past their difference, and half-way is folded[2] u.
            for (int j = 0; j < screenHalf; ++j)
            {
                const auto mirror = screenTaps - 1 - j;
                folded[0][j] = (float) (0.5 * (rows[0][j] + rows[2][j]));
                folded[1][j] = (float) (0.5 * (rows[0][j] - rows[2][j]));
                folded[2][j] = (float) (0.5 * (rows[1][j] + rows[1][mirror]));
            }
            for (const auto& row : screen)
            {
                double outer = 0.0;
                for (int j = 0; j < screenTaps; ++j)
                    if (j < screenHalf / 2 || j >= screenTaps - screenHalf / 2)
                        outer += std::abs ((double) row[j]);
                outerTaps = std::max (outerTaps, outer);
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

    // The magnitude of screen point p (1 to 3) after x[0].
    float screenPoint (const float* x, int p) noexcept
    {
        const auto& s = tables().screen[p - 1];
        float y = 0.0f;
        for (int j = 0; j < screenTaps; ++j)
            y += s[j] * x[j - screenHalf + 1];
        return std::abs (y);
    }

    // Goes over samples `from` to `to` (exclusive) of x on the quarter grid (each sample, point 0, and
    // the three screen points after it, as magnitudes) and returns the highest point. Adds the peaks
    // at or above `least` to `found`, as 4 * sample + point from `firstQuarter`: above the point
    // before, not below the point after (a flat top counts once).
    float scanPortable (const float* x, int from, int to, float least, int64_t firstQuarter,
                        std::vector<PreciseTruePeak::QuarterPoint>& found)
    {
        float highest = 0.0f;
        auto before = screenPoint (x + from - 1, 3);
        for (int i = from; i < to; ++i)
        {
            const float p[4] = { std::abs (x[i]), screenPoint (x + i, 1), screenPoint (x + i, 2), screenPoint (x + i, 3) };
            const float after[4] = { p[1], p[2], p[3], std::abs (x[i + 1]) };
            for (int k = 0; k < 4; ++k)
            {
                if (p[k] >= least && p[k] > before && p[k] >= after[k])
                    found.push_back ({ firstQuarter + 4 * i + k, p[k] });
                highest = std::max (highest, p[k]);
                before = p[k];
            }
        }
        return highest;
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

    // Eight samples on the quarter grid, in registers: `points` are their three screen points, `last`
    // (lane 7) the last point before them. Returns the last of theirs.
    TONNIKA_TARGET_AVX2 inline __attribute__ ((always_inline))
    __m256 scanEight (const float* x, int at, const __m256 (&points)[3], __m256 last, __m256 floor, __m256& highest,
                      int64_t firstQuarter, std::vector<PreciseTruePeak::QuarterPoint>& found)
    {
        const auto signMask = _mm256_set1_ps (-0.0f);
        const __m256 a[4] = { _mm256_andnot_ps (signMask, _mm256_loadu_ps (x + at)), _mm256_andnot_ps (signMask, points[0]),
                              _mm256_andnot_ps (signMask, points[1]), _mm256_andnot_ps (signMask, points[2]) };
        const auto most = _mm256_max_ps (_mm256_max_ps (a[0], a[1]), _mm256_max_ps (a[2], a[3]));
        highest = _mm256_max_ps (highest, most);
        if (_mm256_movemask_ps (_mm256_cmp_ps (most, floor, _CMP_GE_OQ)) == 0)
            return a[3];

        const auto previousLane = _mm256_setr_epi32 (7, 0, 1, 2, 3, 4, 5, 6);
        const auto previous = _mm256_blend_ps (_mm256_permutevar8x32_ps (a[3], previousLane),
                                               _mm256_permutevar8x32_ps (last, previousLane), 1);
        const __m256 before[4] = { previous, a[0], a[1], a[2] };
        const __m256 after[4] = { a[1], a[2], a[3], _mm256_andnot_ps (signMask, _mm256_loadu_ps (x + at + 1)) };
        int bits[4];
        for (int k = 0; k < 4; ++k)
            bits[k] = _mm256_movemask_ps (_mm256_and_ps (_mm256_and_ps (_mm256_cmp_ps (a[k], floor, _CMP_GE_OQ),
                                                                        _mm256_cmp_ps (a[k], before[k], _CMP_GT_OQ)),
                                                         _mm256_cmp_ps (a[k], after[k], _CMP_GE_OQ)));
        if ((bits[0] | bits[1] | bits[2] | bits[3]) != 0)
        {
            alignas (32) float values[4][8];
            for (int k = 0; k < 4; ++k)
                _mm256_store_ps (values[k], a[k]);
            for (int lane = 0; lane < 8; ++lane)
                for (int k = 0; k < 4; ++k)
                    if ((bits[k] >> lane) & 1)
                        found.push_back ({ firstQuarter + 4 * (at + lane) + k, values[k][lane] });
        }
        return a[3];
    }

    // Adds pairs `from` to `to` of the folded rows (outermost first) for the sixteen samples from x + i.
    TONNIKA_TARGET_AVX2 inline __attribute__ ((always_inline))
    void addFolded (const float (&f)[3][screenHalf], const float* x, int i, int from, int to, __m256 (&first)[3], __m256 (&second)[3])
    {
        for (int j = from; j < to; ++j)
        {
            const auto* near = x + i - screenHalf + 1 + j;
            const auto* far = x + i + screenHalf - j;
            const auto a = _mm256_loadu_ps (near), b = _mm256_loadu_ps (far);
            const auto c = _mm256_loadu_ps (near + 8), d = _mm256_loadu_ps (far + 8);
            const __m256 u[2] = { _mm256_add_ps (a, b), _mm256_add_ps (c, d) };
            const __m256 v[2] = { _mm256_sub_ps (a, b), _mm256_sub_ps (c, d) };
            const auto even = _mm256_set1_ps (f[0][j]), odd = _mm256_set1_ps (f[1][j]), half = _mm256_set1_ps (f[2][j]);
            first[0] = _mm256_fmadd_ps (even, u[0], first[0]);
            second[0] = _mm256_fmadd_ps (even, u[1], second[0]);
            first[1] = _mm256_fmadd_ps (odd, v[0], first[1]);
            second[1] = _mm256_fmadd_ps (odd, v[1], second[1]);
            first[2] = _mm256_fmadd_ps (half, u[0], first[2]);
            second[2] = _mm256_fmadd_ps (half, u[1], second[2]);
        }
    }

    // Sixteen samples at a time, so that each coefficient, once loaded, serves two vectors; the rows
    // folded, so that each point costs half the multiplications; the points stay in registers, and
    // only groups of eight with a point at or above `least` are looked at further. The rest portably.
    //
    // The middle half of the taps gives every point to within `outerTaps` times the largest sample
    // around, all that the outer half can add: sixteen samples none of whose points can come to
    // `least` by that are passed over (on a loud master, most of the time between its peaks). Their
    // points, the last of which the next sixteen need as the one before their first, are then all
    // below `least`, and so below any point that could be a peak after them; and the highest point
    // is the same whenever it is at or above `least`.
    TONNIKA_TARGET_AVX2 float scanAvx2 (const float* x, int n, float least, int64_t firstQuarter,
                                        std::vector<PreciseTruePeak::QuarterPoint>& found)
    {
        const auto signMask = _mm256_set1_ps (-0.0f);
        // Four maxima side by side, so that they do not wait on one another. A NaN sample is left out
        // (the maximum's second operand is kept), as it is from every point it touches.
        __m256 around[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
        int k = -screenHalf;
        for (; k + 32 <= n + screenHalf; k += 32)
            for (int m = 0; m < 4; ++m)
                around[m] = _mm256_max_ps (_mm256_andnot_ps (signMask, _mm256_loadu_ps (x + k + 8 * m)), around[m]);
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, _mm256_max_ps (_mm256_max_ps (around[0], around[1]), _mm256_max_ps (around[2], around[3])));
        auto largest = *std::max_element (lanes, lanes + 8);
        for (; k < n + screenHalf; ++k)
            largest = std::max (largest, std::abs (x[k]));
        // The margin also covers the roundings, which differ between the two ways of summing.
        const auto passOver = _mm256_set1_ps ((float) (least - (tables().outerTaps + 1.0e-4) * largest));
        const auto& folded = tables().folded;

        const auto floor = _mm256_set1_ps (least);
        auto highest = _mm256_setzero_ps();
        auto last = _mm256_set1_ps (screenPoint (x - 1, 3));
        int i = 0;
        for (; i + 16 <= n; i += 16)
        {
            __m256 first[3], second[3];
            for (int p = 0; p < 3; ++p)
                first[p] = second[p] = _mm256_setzero_ps();
            addFolded (folded, x, i, screenHalf / 2, screenHalf, first, second);

            // |even + odd| and |even - odd| are at most |even| + |odd|.
            const auto most = [signMask] (const __m256 (&g)[3], __m256 samples) TONNIKA_TARGET_AVX2
            {
                return _mm256_max_ps (_mm256_max_ps (_mm256_andnot_ps (signMask, samples), _mm256_andnot_ps (signMask, g[2])),
                                      _mm256_add_ps (_mm256_andnot_ps (signMask, g[0]), _mm256_andnot_ps (signMask, g[1])));
            };
            const auto middle = _mm256_max_ps (most (first, _mm256_loadu_ps (x + i)), most (second, _mm256_loadu_ps (x + i + 8)));
            if (_mm256_movemask_ps (_mm256_cmp_ps (middle, passOver, _CMP_GE_OQ)) == 0)
            {
                last = _mm256_setzero_ps();
                continue;
            }

            addFolded (folded, x, i, 0, screenHalf / 2, first, second);
            for (auto* group : { first, second })
            {
                const auto even = group[0], odd = group[1];
                group[0] = _mm256_add_ps (even, odd);
                group[1] = group[2];
                group[2] = _mm256_sub_ps (even, odd);
            }
            last = scanEight (x, i, first, last, floor, highest, firstQuarter, found);
            last = scanEight (x, i + 8, second, last, floor, highest, firstQuarter, found);
        }
        _mm256_store_ps (lanes, highest);
        return std::max (*std::max_element (lanes, lanes + 8), scanPortable (x, i, n, least, firstQuarter, found));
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

    // The peaks of samples 0 to n of x on the quarter grid at or above `least`, as scanPortable finds them.
    // Returns the highest point when that is at or above `least`, else some value below it.
    float scan (const float* x, int n, float least, int64_t firstQuarter, std::vector<PreciseTruePeak::QuarterPoint>& found)
    {
#if TONNIKA_PRECISE_AVX2
        if (useVector())
            return scanAvx2 (x, n, least, firstQuarter, found);
#endif
        return scanPortable (x, 0, n, least, firstQuarter, found);
    }

    const double searchFactor = std::pow (10.0, -PreciseTruePeak::searchWithinDb / 20.0);
    // How far above the band-limited value the standard 4x interpolator can read (its ripple is
    // about 0.22 dB): a stretch's band-limited peak is at least its 4x bound lowered by this.
    const double overReadFactor = std::pow (10.0, -0.5 / 20.0);
    // 0.005 dB: how far a parabola through points an eighth of a sample apart can be from the peak.
    constexpr double coarseAccuracy = 1.0006;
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

    // Only the context the next stretch needs is kept; what went before is dropped now and then
    // rather than every time, so that most samples are copied once, on their way in.
    const auto drop = waitingFrom - reach;
    if (drop >= compactAfter && drop >= (int64_t) held.size() / 2)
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
    std::sort (candidates.begin(), candidates.end(), [] (const QuarterPoint& a, const QuarterPoint& b) { return a.value > b.value; });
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
    // The stretch's own peak is at least its 4x bound lowered by the interpolator's ripple, or what the
    // screen saw, whichever is less; nothing that cannot come within the margin of it or of the highest
    // so far need be looked at. What the screen saw is known only at the end, so the points are first
    // gathered against the highest so far alone, and then held to the full threshold.
    candidates.clear();
    const auto screenTop = scan (held.data() + start, length, (float) (top * searchFactor), 4 * start, candidates);
    const auto threshold = (float) (std::max (top, std::min (bound * overReadFactor, (double) screenTop)) * searchFactor);
    candidates.erase (std::remove_if (candidates.begin(), candidates.end(), [threshold] (const QuarterPoint& c) { return c.value < threshold; }),
                      candidates.end());
}

double PreciseTruePeak::highestEverywhere (const float* samples, int numSamples)
{
    std::vector<float> x ((size_t) std::max (0, numSamples) + 2 * reach, 0.0f);
    std::copy (samples, samples + std::max (0, numSamples), x.begin() + reach);
    const auto at = [&x] (int64_t position) {
        return std::abs (dot (x.data() + position / phases - halfLength + 1, tables().fine.data() + (position % phases) * taps));
    };

    double highest = 0.0;
    int64_t where = 0;
    for (int64_t position = (int64_t) reach * phases; position < (int64_t) (reach + numSamples) * phases; ++position)
        if (const auto value = at (position); value > highest)
        {
            highest = value;
            where = position;
        }
    if (highest == 0.0)
        return 0.0;
    const auto before = at (where - 1), after = at (where + 1);
    const auto curve = before - 2.0 * highest + after;
    return curve < 0.0 ? highest - 0.125 * (after - before) * (after - before) / curve : highest;
}

double PreciseTruePeak::valueAt (int64_t position) const noexcept
{
    const auto sample = position / phases;   // the sample the point follows, and how far past it
    const auto k = (int) (position % phases);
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
        // A climb goes at most three quarters of a sample from where it started, well within reach.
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
