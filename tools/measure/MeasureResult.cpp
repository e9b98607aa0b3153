/*
 * Turns a finished FileMeasurement into a MeasureResult and derives its gain and peak figures.
 * fromRecord takes the record and the channel figures by move. It fills the whole-file extras only
 * for a measured record, then clears the histories that Keep does not ask for before storing the
 * record. The getters treat -200 as missing and return nothing where an input is missing; those
 * that go by the delivery peak prefer the precise one.
 */
#include "measure/MeasureResult.h"

#include "engine/MeterRules.h"

#include <algorithm>

MeasureResult MeasureResult::fromRecord (FileMeasurement&& r, Keep keep, ChannelFigures&& figures)
{
    MeasureResult m;
    if (r.measured)
    {
        // The record widened the meter's single-precision levels to double: narrowing gives them back exactly.
        for (size_t c = 2; c < figures.channels.size(); ++c)
            m.surroundTruePeakDbtp = std::max (m.surroundTruePeakDbtp, (float) figures.channels[c].truePeakDbtp);
        if (figures.precise)
            m.preciseTruePeakDbtp = (float) figures.preciseTruePeakDbtp();
        m.channels = std::move (figures);
        // Like the other whole-file figures, only for a file measured to its end.
        m.maxMomentaryLufs = (float) meterrules::largestLevel (r.momentaryHistory);
        m.maxShortTermLufs = (float) meterrules::largestLevel (r.shortTermHistory);
    }
    // Counted before the log may be cleared below, so the count survives any Keep.
    m.truePeakOverCount = r.truePeakOvers.size();

    // Keep::loudness leaves the momentary and short-term histories, which an album is measured
    // from; Keep::figures drops them as well.
    if (keep == Keep::figures)
    {
        r.momentaryHistory = {};
        r.shortTermHistory = {};
    }
    if (keep != Keep::everything)
    {
        r.correlationHistory = {};
        r.samplePeakLeftHistory = {};
        r.samplePeakRightHistory = {};
        r.truePeakLeftHistory = {};
        r.truePeakRightHistory = {};
        r.truePeakOvers = {};
    }
    m.hasHistories = keep == Keep::everything;
    m.record = std::move (r);
    return m;
}

float MeasureResult::truePeakDbtp() const noexcept
{
    return std::max ({ (float) record.truePeakLeftDbtp, (float) record.truePeakRightDbtp, surroundTruePeakDbtp });
}

float MeasureResult::deliveryTruePeakDbtp() const noexcept
{
    return meterrules::isMissing (preciseTruePeakDbtp) ? truePeakDbtp() : preciseTruePeakDbtp;
}

std::optional<float> MeasureResult::peakToLoudnessLu() const noexcept
{
    const auto peak = truePeakDbtp();
    if (meterrules::isMissing (peak) || meterrules::isMissing (record.integratedLufs))
        return std::nullopt;
    // The loudness is narrowed to float first, as it is written. E.g. a peak of -1.0 and a
    // loudness of -14.0 give 13.0 LU.
    return (float) ((double) peak - (double) (float) record.integratedLufs);
}

std::optional<double> MeasureResult::gainToTarget (double target) const noexcept
{
    if (meterrules::isMissing (record.integratedLufs))
        return std::nullopt;
    // E.g. a target of -14 and a loudness of -18.5 give +4.5 dB.
    return target - (double) (float) record.integratedLufs;
}

std::optional<double> MeasureResult::truePeakAfterGain (double target) const noexcept
{
    const auto gain = gainToTarget (target);
    const auto peak = deliveryTruePeakDbtp();
    if (! gain || meterrules::isMissing (peak))
        return std::nullopt;
    // E.g. a delivery peak of -3.2 dBTP with +4.5 dB of gain gives 1.3 dBTP.
    return (double) peak + *gain;
}

std::optional<double> MeasureResult::gainLimit (double ceiling) const noexcept
{
    const auto peak = deliveryTruePeakDbtp();
    if (meterrules::isMissing (peak))
        return std::nullopt;
    // E.g. a ceiling of -1 and a peak of -3.2 give 2.2 dB of headroom.
    return ceiling - (double) peak;
}
