#pragma once

#include "engine/ChannelFigures.h"
#include "engine/FileMeasurement.h"

#include <optional>

// What tonnika-measure reports for one file, or for a set of files measured as one programme (an
// album): the record itself, with what the command line adds to it (the channels, the highest
// momentary and short-term loudness, an album's counts). The record's histories are kept only
// when they are asked for, so that finished results stay small while they wait to be printed. An
// album's figures are held in a record of their own, in the same places a file's are.
//
// -200 marks a missing level, as in the record.
struct MeasureResult
{
    enum class Kind { file, album };
    static constexpr float missingLevel = -200.0f;

    // What to keep of a record's histories: none, the two loudness histories (which an album is
    // measured from), or all seven with the over log (for --histories).
    enum class Keep { figures, loudness, everything };

    // `figures`: what measureFile gave beside the record, when it was asked for them.
    static MeasureResult fromRecord (FileMeasurement&& record, Keep keep, ChannelFigures&& figures = {});

    // The largest true peak over every measured channel.
    float truePeakDbtp() const noexcept;
    // The true peak the delivery check goes by: the precise one when it was measured.
    float deliveryTruePeakDbtp() const noexcept;
    // True peak minus integrated loudness; none when either is missing.
    std::optional<float> peakToLoudnessLu() const noexcept;

    // The gain that brings the integrated loudness to `target`; none without a loudness.
    std::optional<double> gainToTarget (double target) const noexcept;
    // The delivery true peak after that gain; none when either is missing.
    std::optional<double> truePeakAfterGain (double target) const noexcept;
    // The largest gain that keeps the delivery true peak at or under `ceiling`; none without a peak.
    std::optional<double> gainLimit (double ceiling) const noexcept;

    Kind kind = Kind::file;
    // A file's record as the driver made it. An album's: no path or name, the files' common rate
    // (0 when they differ) and their length in samples only when they share one, no picture.
    FileMeasurement record;
    float surroundTruePeakDbtp = missingLevel;     // the largest of the channels after the first two, when measured
    float preciseTruePeakDbtp = missingLevel;      // with --true-peak precise
    ChannelFigures channels;                       // files only: every measured channel, how they were taken
    float maxMomentaryLufs = missingLevel, maxShortTermLufs = missingLevel;
    int truePeakOverCount = 0;                     // also when the over log itself is not kept
    int files = 1, filesMeasured = 0;     // albums only: how many files, how many of them measured
    juce::String folder;                  // an album of one folder's files: that folder
    bool hasHistories = false;            // all seven and the over log were kept
};
