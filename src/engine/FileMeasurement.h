#pragma once

#include "engine/ChannelFigures.h"
#include "engine/MeasureFileOptions.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The complete measurement of one audio file. Written only by the driver (measureFile);
// read-only once it has been handed over. Moved, never copied.
struct FileMeasurement
{
    static constexpr double missingLevel = -200.0;      // marker for a level that has no value
    static constexpr double missingBelow = -190.0;      // readers treat levels at or below this as missing
    static constexpr int imageSize = 256;
    static constexpr int imageCells = imageSize * imageSize;

    FileMeasurement();
    FileMeasurement (FileMeasurement&&) noexcept;
    FileMeasurement& operator= (FileMeasurement&&) noexcept;
    ~FileMeasurement();

    FileMeasurement (const FileMeasurement&) = delete;
    FileMeasurement& operator= (const FileMeasurement&) = delete;

    // Adds one block to the stereo-image picture and to the running mid and side energy sums.
    // Reads channel 0 as left and channel 1 as right (channel 0 again for one channel).
    void accumulateImage (const float* const* channelData, int numSamples, int numChannels,
                          double& midEnergy, double& sideEnergy);

    juce::String path;
    juce::String fileName;
    double sampleRate = 0.0;
    int32_t channelsMeasured = 0;
    int64_t lengthInSamples = 0;
    double durationSeconds = 0.0;
    bool measured = false;
    juce::String errorText;
    bool isMono = false;
    double integratedLufs = missingLevel;
    double loudnessRangeLu = 0.0;
    bool hasLoudnessRange = false;
    double rangeLowLufs = missingLevel;
    double rangeHighLufs = missingLevel;
    double truePeakLeftDbtp = missingLevel;
    double truePeakRightDbtp = missingLevel;
    double samplePeakMaxDbfs = missingLevel;
    double monoLossLu = 0.0;
    double negativeCorrelationSeconds = 0.0;   // whole 100 ms blocks, counted and then converted once
    double sideToMidRatio = 0.0;
    juce::Array<float> momentaryHistory;
    juce::Array<float> shortTermHistory;
    juce::Array<float> correlationHistory;
    juce::Array<float> samplePeakLeftHistory;
    juce::Array<float> samplePeakRightHistory;
    juce::Array<float> truePeakLeftHistory;                 // the largest 4x true peak so far at each block's end (dBTP)
    juce::Array<float> truePeakRightHistory;
    juce::Array<std::pair<double, double>> truePeakOvers;   // (seconds, dBTP)
    juce::Array<int> truePeakOverChannels;                   // for each over, the channel that reached it (file order)
    double oversThresholdDbtp = missingLevel;                // the threshold the overs were counted against
    uint32_t* imageDensity = nullptr;                         // imageCells counts, row by row from the top
    uint32_t imageDensityMax = 0;

    // How the file was measured, and what measuring every channel of a wide file adds. With the
    // precise true peak in the record, the true peaks above, their histories and the overs are the
    // precise figures.
    MeasureFileOptions options;
    ChannelFigures channelFigures;                            // every measured channel; empty when nobody asked
    std::vector<juce::Array<float>> channelPeakHistories;     // every channel measured together: each one's block sample peaks (dBFS)
    juce::Array<float> allChannelsTruePeakHistory;            // ... and the largest true peak of any of them so far, per block (dBTP)

    // More than two channels, all measured together (the loudness weighted by position).
    bool measuresAllChannels() const noexcept { return ! channelPeakHistories.empty(); }

private:
    void releaseImage() noexcept;
};

// A finished record as everything after the driver holds it: shared, and never changed again. The
// file list, the pages, the playhead and an open report sheet each keep their own reference, so a
// record removed from the list stays whole for whoever still shows it.
using SharedMeasurement = std::shared_ptr<const FileMeasurement>;
