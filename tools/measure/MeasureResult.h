#pragma once

#include "engine/ChannelFigures.h"
#include "engine/FileMeasurement.h"

#include <optional>

// What tonnika-measure reports for one file, or for a set of files measured as one programme (an
// album): the record's figures without its picture, and the highest momentary and short-term
// loudness. Small, so that finished results can wait for their turn to be printed; the histories
// are kept only when they are asked for.
//
// Levels are single precision, as the meter computes them; -200 marks a missing one.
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
    juce::String path, fileName;          // empty for an album
    bool measured = false;
    juce::String errorText;
    double sampleRate = 0.0;              // an album's: the files' common rate, 0 when they differ
    int channelsMeasured = 0;
    bool isMono = false;
    juce::int64 lengthInSamples = 0;      // an album's: only when the files share one rate
    double durationSeconds = 0.0;
    float integratedLufs = missingLevel;
    float loudnessRangeLu = 0.0f;
    bool hasLoudnessRange = false;
    float rangeLowLufs = missingLevel, rangeHighLufs = missingLevel;
    float truePeakLeftDbtp = missingLevel, truePeakRightDbtp = missingLevel;
    float surroundTruePeakDbtp = missingLevel;     // the largest of the channels after the first two, when measured
    float preciseTruePeakDbtp = missingLevel;      // with --true-peak precise
    ChannelFigures channels;                       // files only: every measured channel, how they were taken
    float samplePeakMaxDbfs = missingLevel;
    float maxMomentaryLufs = missingLevel, maxShortTermLufs = missingLevel;
    int truePeakOverCount = 0;
    float monoLossLu = 0.0f;              // files only, like the three below
    double negativeCorrelationSeconds = 0.0;
    double sideToMidRatio = 0.0;
    juce::uint32 imageDensityMax = 0;
    int files = 1, filesMeasured = 0;     // albums only: how many files, how many of them measured
    juce::String folder;                  // an album of one folder's files: that folder

    juce::Array<float> momentaryHistory, shortTermHistory;
    juce::Array<float> correlationHistory, samplePeakLeftHistory, samplePeakRightHistory;
    juce::Array<float> truePeakLeftHistory, truePeakRightHistory;
    juce::Array<std::pair<double, double>> truePeakOvers;   // (seconds, dBTP)
    bool hasHistories = false;            // all seven and the over log were kept
};
