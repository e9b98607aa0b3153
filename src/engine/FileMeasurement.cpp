/*
 * Owns a measurement's stereo-image picture, a 256 by 256 grid of counts, and fills it from sample
 * blocks together with running mid and side energies. The grid is allocated and zeroed in the
 * constructor and freed by the destructor. Moving hands the pointer over and leaves the source
 * with none, so only one object frees it. accumulateImage chooses AVX2 or portable code on each
 * call, and imageDensityMax keeps the largest count in any cell so far.
 */
#include "engine/FileMeasurement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

FileMeasurement::FileMeasurement()
{
    // Allocated and zeroed before any file is opened, aligned for vector stores.
    imageDensity = static_cast<uint32_t*> (std::aligned_alloc (32, sizeof (uint32_t) * imageCells));
    if (imageDensity == nullptr)
        throw std::bad_alloc();
    std::memset (imageDensity, 0, sizeof (uint32_t) * imageCells);
}

// The grid and its maximum are exchanged for null and 0, so the source's destructor frees nothing.
FileMeasurement::FileMeasurement (FileMeasurement&& other) noexcept
    : path (std::move (other.path)),
      fileName (std::move (other.fileName)),
      sampleRate (other.sampleRate),
      channelsMeasured (other.channelsMeasured),
      lengthInSamples (other.lengthInSamples),
      durationSeconds (other.durationSeconds),
      measured (other.measured),
      errorText (std::move (other.errorText)),
      isMono (other.isMono),
      integratedLufs (other.integratedLufs),
      loudnessRangeLu (other.loudnessRangeLu),
      hasLoudnessRange (other.hasLoudnessRange),
      rangeLowLufs (other.rangeLowLufs),
      rangeHighLufs (other.rangeHighLufs),
      truePeakLeftDbtp (other.truePeakLeftDbtp),
      truePeakRightDbtp (other.truePeakRightDbtp),
      samplePeakMaxDbfs (other.samplePeakMaxDbfs),
      monoLossLu (other.monoLossLu),
      negativeCorrelationSeconds (other.negativeCorrelationSeconds),
      sideToMidRatio (other.sideToMidRatio),
      momentaryHistory (std::move (other.momentaryHistory)),
      shortTermHistory (std::move (other.shortTermHistory)),
      correlationHistory (std::move (other.correlationHistory)),
      samplePeakLeftHistory (std::move (other.samplePeakLeftHistory)),
      samplePeakRightHistory (std::move (other.samplePeakRightHistory)),
      truePeakLeftHistory (std::move (other.truePeakLeftHistory)),
      truePeakRightHistory (std::move (other.truePeakRightHistory)),
      truePeakOvers (std::move (other.truePeakOvers)),
      truePeakOverChannels (std::move (other.truePeakOverChannels)),
      oversThresholdDbtp (other.oversThresholdDbtp),
      imageDensity (std::exchange (other.imageDensity, nullptr)),
      imageDensityMax (std::exchange (other.imageDensityMax, 0u)),
      options (other.options),
      channelFigures (std::move (other.channelFigures)),
      channelPeakHistories (std::move (other.channelPeakHistories)),
      allChannelsTruePeakHistory (std::move (other.allChannelsTruePeakHistory))
{
}

FileMeasurement& FileMeasurement::operator= (FileMeasurement&& other) noexcept
{
    // Without this check, a self-move would free the picture and then move from the destroyed
    // object.
    if (this != &other)
    {
        // Destroying and rebuilding in place reuses the move constructor's field list; the old
        // picture is freed before the other's pointer is taken.
        this->~FileMeasurement();
        new (this) FileMeasurement (std::move (other));
    }
    return *this;
}

FileMeasurement::~FileMeasurement()
{
    releaseImage();
}

void FileMeasurement::releaseImage() noexcept
{
    // free does nothing with a null pointer, so a moved-from measurement is destroyed without
    // effect.
    std::free (imageDensity);
    imageDensity = nullptr;
}

namespace
{
    // The picture's cell of one sample pair, or -1 off the picture. Truncation toward zero keeps
    // everything in (-1, 256) on the picture; the comparisons also keep NaN and infinite samples
    // from ever reaching the conversion.
    int imageCell (float L, float R) noexcept
    {
        // Left and right both 0 gives column 128 and row 128, cell 32896; left 0.5 and right -0.5
        // gives column 64 and row 128, cell 32832.
        const auto column = (R - L) * 0.5f * 128.0f + 128.0f;
        const auto row = 128.0f - (R + L) * 0.5f * 128.0f;
        if (! (column > -1.0f && column < 256.0f && row > -1.0f && row < 256.0f))
            return -1;
        return (int) row * FileMeasurement::imageSize + (int) column;
    }

    // The energies in four running sums each, sample i in sum i % 4 (the last few in sum 0), so the
    // additions need not wait on one another.
    void energiesPortable (const float* left, const float* right, int n, int from, double* mid, double* side) noexcept
    {
        int i = from;
        // After the AVX2 path, `from` is a multiple of four past the last whole group, so only the
        // tail loop runs.
        for (; i + 4 <= n; i += 4)
            for (int k = 0; k < 4; ++k)
            {
                const double L = left[i + k], R = right[i + k];
                const auto m = (L + R) * 0.5, s = (L - R) * 0.5;
                mid[k] += m * m;
                side[k] += s * s;
            }
        for (; i < n; ++i)
        {
            const double L = left[i], R = right[i];
            const auto m = (L + R) * 0.5, s = (L - R) * 0.5;
            mid[0] += m * m;
            side[0] += s * s;
        }
    }

    // Starts from the caller's largest count and returns the largest after this block; pairs off
    // the picture are not counted.
    uint32_t cellsPortable (const float* left, const float* right, int from, int n, uint32_t* density, uint32_t largest) noexcept
    {
        for (int i = from; i < n; ++i)
            if (const auto cell = imageCell (left[i], right[i]); cell >= 0)
                largest = std::max (largest, ++density[cell]);
        return largest;
    }

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #define TONNIKA_IMAGE_AVX2 __attribute__ ((target ("avx2")))

    // The same sums, four lanes at a time: multiplications and additions kept apart and in the same
    // order, so every bit of the sums is as the portable code makes it.
    TONNIKA_IMAGE_AVX2 int energiesAvx2 (const float* left, const float* right, int n, double* mid, double* side) noexcept
    {
        const auto half = _mm256_set1_pd (0.5);
        // The caller seeds lane 0 with the totals so far; the lanes are stored back in place so
        // the portable tail continues the same sums.
        auto m4 = _mm256_loadu_pd (mid), s4 = _mm256_loadu_pd (side);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            // Four floats per channel are widened to double before any arithmetic, as the portable
            // code converts each sample.
            const auto L = _mm256_cvtps_pd (_mm_loadu_ps (left + i)), R = _mm256_cvtps_pd (_mm_loadu_ps (right + i));
            const auto m = _mm256_mul_pd (_mm256_add_pd (L, R), half), s = _mm256_mul_pd (_mm256_sub_pd (L, R), half);
            m4 = _mm256_add_pd (m4, _mm256_mul_pd (m, m));
            s4 = _mm256_add_pd (s4, _mm256_mul_pd (s, s));
        }
        _mm256_storeu_pd (mid, m4);
        _mm256_storeu_pd (side, s4);
        // Tells the caller how many samples were summed: the largest multiple of four not above n.
        return i;
    }

    // The cells of eight pairs at a time, worked out as imageCell does, then counted one by one.
    TONNIKA_IMAGE_AVX2 uint32_t cellsAvx2 (const float* left, const float* right, int n, uint32_t* density, uint32_t largest) noexcept
    {
        const auto half = _mm256_set1_ps (0.5f), scale = _mm256_set1_ps (128.0f);
        const auto below = _mm256_set1_ps (-1.0f), above = _mm256_set1_ps (256.0f);
        // Aligned for the aligned store below.
        alignas (32) int cells[8];
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const auto L = _mm256_loadu_ps (left + i), R = _mm256_loadu_ps (right + i);
            const auto column = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (R, L), half), scale), scale);
            const auto row = _mm256_sub_ps (scale, _mm256_mul_ps (_mm256_mul_ps (_mm256_add_ps (R, L), half), scale));
            const auto inside = _mm256_and_ps (_mm256_and_ps (_mm256_cmp_ps (column, below, _CMP_GT_OQ), _mm256_cmp_ps (column, above, _CMP_LT_OQ)),
                                               _mm256_and_ps (_mm256_cmp_ps (row, below, _CMP_GT_OQ), _mm256_cmp_ps (row, above, _CMP_LT_OQ)));
            // Lanes off the picture are zeroed before the conversion and skipped after it.
            const auto cell = _mm256_add_epi32 (_mm256_slli_epi32 (_mm256_cvttps_epi32 (_mm256_and_ps (row, inside)), 8),
                                                _mm256_cvttps_epi32 (_mm256_and_ps (column, inside)));
            auto mask = (unsigned) _mm256_movemask_ps (inside);
            // Eight pairs in one cell (silence, or anything slow enough) are counted at once.
            const auto first = _mm256_permutevar8x32_epi32 (cell, _mm256_setzero_si256());
            // The byte mask is -1 only when all 32 bytes compared equal, meaning all eight cells
            // match lane 0.
            if (mask == 0xffu && _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (cell, first)) == -1)
            {
                largest = std::max (largest, density[_mm256_cvtsi256_si32 (cell)] += 8);
                continue;
            }
            _mm256_store_si256 (reinterpret_cast<__m256i*> (cells), cell);
            if (mask == 0xffu)
            {
                for (auto c : cells)
                    largest = std::max (largest, ++density[c]);
            }
            else
            {
                // mask &= mask - 1 clears the lowest set bit, and ctz gives that lane: mask 0b101
                // counts lanes 0 and 2.
                for (; mask != 0; mask &= mask - 1)
                    largest = std::max (largest, ++density[cells[__builtin_ctz (mask)]]);
            }
        }
        // The last fewer than eight pairs go through the portable code; with n = 21, sixteen are
        // done here and five there.
        return cellsPortable (left, right, i, n, density, largest);
    }

    bool hasAvx2() noexcept
    {
        // The CPU is asked once; the static's initialisation happens on the first call only.
        static const bool available = []
        {
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2") != 0;
        }();
        return available;
    }
#else
    bool hasAvx2() noexcept { return false; }
#endif
}

void FileMeasurement::accumulateImage (const float* const* channelData, int numSamples, int numChannels,
                                       double& midEnergy, double& sideEnergy)
{
    // With one channel both sides read the same samples, so the side energy adds nothing and every
    // pair lands in column 128.
    const float* left = channelData[0];
    const float* right = numChannels >= 2 ? channelData[1] : channelData[0];

    // Seeding sum 0 with the running totals lets each block continue the same four-way sums.
    double mid[4] = { midEnergy, 0.0, 0.0, 0.0 }, side[4] = { sideEnergy, 0.0, 0.0, 0.0 };
#ifdef TONNIKA_IMAGE_AVX2
    if (hasAvx2())
    {
        // energiesAvx2 runs first, as an argument, and returns where the portable code must take
        // over.
        energiesPortable (left, right, numSamples, energiesAvx2 (left, right, numSamples, mid, side), mid, side);
        imageDensityMax = cellsAvx2 (left, right, numSamples, imageDensity, imageDensityMax);
    }
    else
#endif
    {
        energiesPortable (left, right, numSamples, 0, mid, side);
        imageDensityMax = cellsPortable (left, right, 0, numSamples, imageDensity, imageDensityMax);
    }
    // Both paths fold the four sums in the same pairs and order before handing totals back.
    midEnergy = (mid[0] + mid[1]) + (mid[2] + mid[3]);
    sideEnergy = (side[0] + side[1]) + (side[2] + side[3]);
}
