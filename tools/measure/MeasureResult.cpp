#include "measure/MeasureResult.h"

#include "engine/MeterRules.h"

#include <algorithm>

MeasureResult MeasureResult::fromRecord (FileMeasurement&& r, Keep keep, ChannelFigures&& figures)
{
    MeasureResult m;
    m.path = std::move (r.path);
    m.fileName = std::move (r.fileName);
    m.measured = r.measured;
    m.errorText = std::move (r.errorText);
    m.sampleRate = r.sampleRate;
    m.channelsMeasured = r.channelsMeasured;
    m.isMono = r.isMono;
    m.lengthInSamples = r.lengthInSamples;
    m.durationSeconds = r.durationSeconds;
    // The record widened the meter's single-precision levels to double: narrowing gives them back exactly.
    m.integratedLufs = (float) r.integratedLufs;
    m.loudnessRangeLu = (float) r.loudnessRangeLu;
    m.hasLoudnessRange = r.hasLoudnessRange;
    m.rangeLowLufs = (float) r.rangeLowLufs;
    m.rangeHighLufs = (float) r.rangeHighLufs;
    m.truePeakLeftDbtp = (float) r.truePeakLeftDbtp;
    m.truePeakRightDbtp = (float) r.truePeakRightDbtp;
    m.samplePeakMaxDbfs = (float) r.samplePeakMaxDbfs;
    if (r.measured)
    {
        for (size_t c = 2; c < figures.channels.size(); ++c)
            m.surroundTruePeakDbtp = std::max (m.surroundTruePeakDbtp, (float) figures.channels[c].truePeakDbtp);
        if (figures.precise)
            m.preciseTruePeakDbtp = (float) figures.preciseTruePeakDbtp();
        m.channels = std::move (figures);
    }
    // Like the other whole-file figures, only for a file measured to its end.
    if (r.measured)
    {
        // The largest of floats, in double: narrowing gives it back exactly.
        m.maxMomentaryLufs = (float) meterrules::largestLevel (r.momentaryHistory);
        m.maxShortTermLufs = (float) meterrules::largestLevel (r.shortTermHistory);
    }
    m.truePeakOverCount = r.truePeakOvers.size();
    m.monoLossLu = (float) r.monoLossLu;
    m.negativeCorrelationSeconds = r.negativeCorrelationSeconds;
    m.sideToMidRatio = r.sideToMidRatio;
    m.imageDensityMax = r.imageDensityMax;

    if (keep != Keep::figures)
    {
        m.momentaryHistory = std::move (r.momentaryHistory);
        m.shortTermHistory = std::move (r.shortTermHistory);
    }
    if (keep == Keep::everything)
    {
        m.correlationHistory = std::move (r.correlationHistory);
        m.samplePeakLeftHistory = std::move (r.samplePeakLeftHistory);
        m.samplePeakRightHistory = std::move (r.samplePeakRightHistory);
        m.truePeakLeftHistory = std::move (r.truePeakLeftHistory);
        m.truePeakRightHistory = std::move (r.truePeakRightHistory);
        m.truePeakOvers = std::move (r.truePeakOvers);
        m.hasHistories = true;
    }
    return m;
}

float MeasureResult::truePeakDbtp() const noexcept
{
    return std::max ({ truePeakLeftDbtp, truePeakRightDbtp, surroundTruePeakDbtp });
}

float MeasureResult::deliveryTruePeakDbtp() const noexcept
{
    return meterrules::isMissing (preciseTruePeakDbtp) ? truePeakDbtp() : preciseTruePeakDbtp;
}

std::optional<float> MeasureResult::peakToLoudnessLu() const noexcept
{
    const auto peak = truePeakDbtp();
    if (meterrules::isMissing (peak) || meterrules::isMissing (integratedLufs))
        return std::nullopt;
    return (float) ((double) peak - (double) integratedLufs);
}

std::optional<double> MeasureResult::gainToTarget (double target) const noexcept
{
    if (meterrules::isMissing (integratedLufs))
        return std::nullopt;
    return target - (double) integratedLufs;
}

std::optional<double> MeasureResult::truePeakAfterGain (double target) const noexcept
{
    const auto gain = gainToTarget (target);
    const auto peak = deliveryTruePeakDbtp();
    if (! gain || meterrules::isMissing (peak))
        return std::nullopt;
    return (double) peak + *gain;
}

std::optional<double> MeasureResult::gainLimit (double ceiling) const noexcept
{
    const auto peak = deliveryTruePeakDbtp();
    if (meterrules::isMissing (peak))
        return std::nullopt;
    return ceiling - (double) peak;
}
