#include "engine/FileMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace
{
    // The one cell a single sample pair lands in, or nothing when it falls off the picture.
    std::optional<std::pair<int, int>> cellOf (float left, float right)
    {
        FileMeasurement record;
        const float l[] = { left }, r[] = { right };
        const float* data[] = { l, r };
        double mid = 0.0, side = 0.0;
        record.accumulateImage (data, 1, 2, mid, side);
        for (int cell = 0; cell < FileMeasurement::imageCells; ++cell)
            if (record.imageDensity[cell] != 0)
                return std::pair { cell / FileMeasurement::imageSize, cell % FileMeasurement::imageSize };
        EXPECT_EQ (record.imageDensityMax, 0u);
        return std::nullopt;
    }
}

TEST (FileMeasurement, StartsWithEveryFieldAtItsInitialValue)
{
    FileMeasurement r;
    EXPECT_FALSE (r.measured);
    EXPECT_EQ (r.integratedLufs, -200.0);
    EXPECT_EQ (r.truePeakLeftDbtp, -200.0);
    EXPECT_EQ (r.samplePeakMaxDbfs, -200.0);
    EXPECT_EQ (r.loudnessRangeLu, 0.0);
    ASSERT_NE (r.imageDensity, nullptr);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (r.imageDensity) % 32, 0u);
    for (int i = 0; i < FileMeasurement::imageCells; ++i)
        ASSERT_EQ (r.imageDensity[i], 0u);
}

TEST (FileMeasurement, MovingTransfersEverythingAndEmptiesTheSource)
{
    FileMeasurement a;
    a.path = "/x/y.wav";
    a.momentaryHistory.add (-23.0f);
    a.imageDensity[5] = 7;
    a.imageDensityMax = 7;
    auto* density = a.imageDensity;

    FileMeasurement b (std::move (a));
    EXPECT_EQ (b.path, "/x/y.wav");
    EXPECT_EQ (b.momentaryHistory.size(), 1);
    EXPECT_EQ (b.imageDensity, density);
    EXPECT_EQ (b.imageDensityMax, 7u);
    EXPECT_EQ (a.imageDensity, nullptr);
    EXPECT_TRUE (a.path.isEmpty());
    EXPECT_TRUE (a.momentaryHistory.isEmpty());

    FileMeasurement c;
    c = std::move (b);
    EXPECT_EQ (c.imageDensity, density);
    EXPECT_EQ (b.imageDensity, nullptr);
}

TEST (FileMeasurement, ImageCells)
{
    using Cell = std::optional<std::pair<int, int>>;
    struct Case { float left, right; Cell cell; };
    const Case cases[] = {
        { 0.0f, 0.0f, std::pair { 128, 128 } },       // silence: the centre
        { 1.0f, 1.0f, std::pair { 0, 128 } },         // full-scale positive mono: top of the centre column
        { -1.0f, -1.0f, std::nullopt },               // full-scale negative mono: row 256, not drawn
        { 0.5f, 0.5f, std::pair { 64, 128 } },
        { -0.5f, -0.5f, std::pair { 192, 128 } },
        { 0.5f, 0.0f, std::pair { 96, 96 } },         // left only: upper left
        { 0.0f, 0.5f, std::pair { 96, 160 } },        // right only: upper right
        { 0.5f, -0.5f, std::pair { 128, 64 } },       // opposite phase: the centre row
        { -0.004f, -0.004f, std::pair { 128, 128 } }, // values between -1 and 0 truncate to 0 and are drawn
        { 2.0f, -2.0f, std::nullopt },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, std::nullopt },
        { std::numeric_limits<float>::infinity(), 0.0f, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cellOf (c.left, c.right), c.cell) << c.left << ", " << c.right;
}

TEST (FileMeasurement, ImageEnergiesAndMaximum)
{
    FileMeasurement record;
    const float l[] = { 0.5f, 0.5f, 0.5f, -1.0f }, r[] = { 0.5f, 0.5f, -0.5f, -1.0f };
    const float* data[] = { l, r };
    double mid = 0.0, side = 0.0;
    record.accumulateImage (data, 4, 2, mid, side);
    EXPECT_EQ (record.imageDensityMax, 2u);
    EXPECT_EQ (record.imageDensity[64 * 256 + 128], 2u);
    EXPECT_DOUBLE_EQ (mid, 0.25 + 0.25 + 0.0 + 1.0);   // the sample off the picture still counts
    EXPECT_DOUBLE_EQ (side, 0.25);

    // One channel is read as both left and right.
    FileMeasurement mono;
    const float* monoData[] = { l };
    mid = side = 0.0;
    mono.accumulateImage (monoData, 4, 1, mid, side);
    EXPECT_EQ (side, 0.0);
    EXPECT_EQ (mono.imageDensity[64 * 256 + 128], 3u);
}

TEST (FileMeasurement, ImageOfALongBlockCountsEverySampleInItsCell)
{
    // Many samples at once take the fast path: every pair must land where it lands alone, the
    // awkward values included, and the sums must be those of one sample after another.
    constexpr int count = 1003;
    std::vector<float> left (count), right (count);
    juce::Random random (11);
    const float awkward[] = { 1.0f, -1.0f, 0.0f, -0.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -0.004f, 0.99999994f, 1.0e-40f };
    for (int i = 0; i < count; ++i)
    {
        left[(size_t) i] = i % 7 == 3 ? awkward[(size_t) (i / 7) % std::size (awkward)] : random.nextFloat() * 2.2f - 1.1f;
        right[(size_t) i] = i % 5 == 1 ? awkward[(size_t) (i / 5) % std::size (awkward)] : (i > 600 && i < 700 ? left[(size_t) i] : random.nextFloat() * 2.0f - 1.0f);
    }

    FileMeasurement whole;
    const float* data[] = { left.data(), right.data() };
    double mid = 0.0, side = 0.0;
    whole.accumulateImage (data, count, 2, mid, side);

    // The sums of the same block with the values that are not numbers replaced, so there is something to compare.
    auto finiteLeft = left, finiteRight = right;
    for (auto* channel : { &finiteLeft, &finiteRight })
        for (auto& v : *channel)
            if (! std::isfinite (v))
                v = 0.25f;
    FileMeasurement finite;
    const float* finiteData[] = { finiteLeft.data(), finiteRight.data() };
    double finiteMid = 3.0, finiteSide = 0.5;   // carried on from earlier blocks
    finite.accumulateImage (finiteData, count, 2, finiteMid, finiteSide);

    std::vector<uint32_t> expected ((size_t) FileMeasurement::imageCells, 0u);
    uint32_t largest = 0;
    double midSums[4] = { 3.0 }, sideSums[4] = { 0.5 };
    for (int i = 0; i < count; ++i)
    {
        if (const auto cell = cellOf (left[(size_t) i], right[(size_t) i]))
        {
            auto& c = expected[(size_t) (cell->first * FileMeasurement::imageSize + cell->second)];
            largest = std::max (largest, ++c);
        }
        // Sample i in running sum i % 4, the last few in sum 0.
        const double L = finiteLeft[(size_t) i], R = finiteRight[(size_t) i];
        const auto k = i < count / 4 * 4 ? i % 4 : 0;
        midSums[k] += (L + R) * 0.5 * ((L + R) * 0.5);
        sideSums[k] += (L - R) * 0.5 * ((L - R) * 0.5);
    }
    for (int cell = 0; cell < FileMeasurement::imageCells; ++cell)
        ASSERT_EQ (whole.imageDensity[cell], expected[(size_t) cell]) << "cell " << cell;
    EXPECT_EQ (whole.imageDensityMax, largest);
    EXPECT_GT (largest, 1u);
    EXPECT_TRUE (std::isnan (mid) && std::isnan (side));
    EXPECT_EQ (finiteMid, (midSums[0] + midSums[1]) + (midSums[2] + midSums[3]));
    EXPECT_EQ (finiteSide, (sideSums[0] + sideSums[1]) + (sideSums[2] + sideSums[3]));
}
