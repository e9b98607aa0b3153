#pragma once

#include "engine/FileMeasurement.h"

#include <juce_core/juce_core.h>

// The frozen figures of one file in a report: copied from its measurement when the sheet opens,
// together with what the target and threshold of that moment made of them. A sheet and its text
// report read only these, so later changes of the settings (or the record going away) cannot
// change what they show.
struct ReportRow
{
    // The row of `record` with the target and threshold in force now.
    static ReportRow fromRecord (const FileMeasurement& record, double target, double threshold);

    juce::String name;
    double integrated = FileMeasurement::missingLevel;     // LUFS
    double range = 0.0;                                    // LU
    double truePeak = FileMeasurement::missingLevel;       // dBTP, the larger channel
    double maxPeak = FileMeasurement::missingLevel;        // dBFS
    double peakLeft = FileMeasurement::missingLevel;       // dBFS
    double peakRight = FileMeasurement::missingLevel;      // dBFS
    double truePeakLeft = FileMeasurement::missingLevel;   // dBTP
    double truePeakRight = FileMeasurement::missingLevel;  // dBTP
    double lowestCorrelation = noCorrelation;
    double width = 0.0;                                    // side energy against mid
    double cancellingSeconds = 0.0;
    double lengthSeconds = 0.0;
    double monoLoss = 0.0;                                 // LU
    bool hasRange = false;
    bool isMono = false;
    juce::String layout;       // a file of more than two channels: "5.1", "7.1", "6 ch"; empty otherwise
    juce::String measuredAs;   // how it was measured, where that is not the plain way of a stereo or mono file
    int overs = 0;
    double oversCountedAbove = FileMeasurement::missingLevel;   // dBTP: the threshold of the measurement
    bool offTarget = false;
    bool overThreshold = false;

    // The delivery check of the moment the row was frozen.
    bool passesDelivery() const noexcept { return ! offTarget && ! overThreshold; }

    // The lowest correlation of a file without a correlation history; anything above 8 reads "--".
    static constexpr double noCorrelation = 9.0;
};
