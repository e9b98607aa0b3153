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
    double mid = midEnergy, side = sideEnergy;
    auto largest = imageDensityMax;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto L = left[i], R = right[i];
        const auto m = ((double) L + (double) R) * 0.5, s = ((double) L - (double) R) * 0.5;
        mid += m * m;
        side += s * s;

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

    midEnergy = mid;
    sideEnergy = side;
    imageDensityMax = largest;
}
