#include "engine/FileMeasurement.h"

#include <cstdlib>
#include <cstring>

FileMeasurement::FileMeasurement()
{
    // Allocated and zeroed before any file is opened, aligned for vector stores.
    imageDensity = static_cast<uint32_t*> (std::aligned_alloc (32, sizeof (uint32_t) * imageCells));
    if (imageDensity == nullptr)
        throw std::bad_alloc();
    std::memset (imageDensity, 0, sizeof (uint32_t) * imageCells);
}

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
      truePeakOvers (std::move (other.truePeakOvers)),
      imageDensity (std::exchange (other.imageDensity, nullptr)),
      imageDensityMax (std::exchange (other.imageDensityMax, 0u))
{
}

FileMeasurement& FileMeasurement::operator= (FileMeasurement&& other) noexcept
{
    if (this != &other)
    {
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
    std::free (imageDensity);
    imageDensity = nullptr;
}

void FileMeasurement::accumulateImage (const float* const* channelData, int numSamples, int numChannels,
                                       double& midEnergy, double& sideEnergy)
{
    const float* left = channelData[0];
    const float* right = numChannels >= 2 ? channelData[1] : channelData[0];

    // The energies in four running sums each, so the additions need not wait on one another.
    double mid[4] = { midEnergy, 0.0, 0.0, 0.0 }, side[4] = { sideEnergy, 0.0, 0.0, 0.0 };
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const double L = left[i + k], R = right[i + k];
            const auto m = (L + R) * 0.5, s = (L - R) * 0.5;
            mid[k] += m * m;
            side[k] += s * s;
        }
    for (; i < numSamples; ++i)
    {
        const double L = left[i], R = right[i];
        const auto m = (L + R) * 0.5, s = (L - R) * 0.5;
        mid[0] += m * m;
        side[0] += s * s;
    }
    midEnergy = (mid[0] + mid[1]) + (mid[2] + mid[3]);
    sideEnergy = (side[0] + side[1]) + (side[2] + side[3]);

    auto largest = imageDensityMax;
    for (i = 0; i < numSamples; ++i)
    {
        const auto L = left[i], R = right[i];
        // Truncation toward zero keeps everything in (-1, 256) on the picture. The comparisons
        // also keep NaN and infinite samples from ever reaching the conversion.
        const auto column = (R - L) * 0.5f * 128.0f + 128.0f;
        const auto row = 128.0f - (R + L) * 0.5f * 128.0f;
        if (! (column > -1.0f && column < 256.0f && row > -1.0f && row < 256.0f))
            continue;

        const auto count = ++imageDensity[(int) row * imageSize + (int) column];
        if (count > largest)
            largest = count;
    }
    imageDensityMax = largest;
}
