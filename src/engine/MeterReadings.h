#pragma once

// The values a MeterEngine publishes after each block. Levels are single precision;
// -200 marks a level that has no value yet.
struct MeterReadings
{
    static constexpr float missingLevel = -200.0f;

    float momentaryLufs = missingLevel;
    float shortTermLufs = missingLevel;
    float integratedLufs = missingLevel;
    float rangeLu = 0.0f;
    bool rangeIsValid = false;
    float rangeLowLufs = missingLevel;
    float rangeHighLufs = missingLevel;
    float blockPeakLeftDbfs = missingLevel;
    float blockPeakRightDbfs = missingLevel;
    float truePeakLeftDbtp = missingLevel;       // the largest so far
    float truePeakRightDbtp = missingLevel;
    float correlation = 1.0f;
    bool correlationIsValid = false;

    // Back to the values of a file of which nothing has been measured yet.
    void reset() noexcept;
};
