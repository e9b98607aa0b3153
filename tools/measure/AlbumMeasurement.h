#pragma once

#include "engine/MeterEngine.h"
#include "measure/MeasureResult.h"

#include <array>
#include <cstdint>
#include <vector>

// Measures a set of files as one programme, as if they were joined end to end in the order given:
// gated integrated loudness and loudness range over all of them, the largest true and sample
// peaks, the sum of the overs.
//
// The loudness comes from each file's momentary and short-term histories (one value per 100 ms),
// gathered into gating histograms as the meter gathers one file's. The programme keeps its own
// 100 ms grid across the joins, as the joined file would: a file that does not end on a whole
// 100 ms moves the grid of the next one. A window that lies inside a file takes the file's own
// value (between two of them when the grids differ); a window that reaches across a join (the
// first 0.3 s of momentary and 2.9 s of short-term values after it, or all of a file shorter than
// 3 s) is rebuilt from the powers of the neighbouring 400 ms windows. Files at different sample
// rates join as they would after resampling to one rate: loudness does not depend on the rate.
class AlbumMeasurement
{
public:
    AlbumMeasurement();

    // Adds the next file of the programme. A measured file needs its loudness histories
    // (MeasureResult::Keep::loudness); a file that was not measured only counts as missing.
    void add (const MeasureResult& file);

    MeasureResult result() const;

private:
    // A stretch of one file: `length` sub-blocks of one power, ending `endsAt` sub-blocks into the file.
    void feed (const MeasureResult& file, double power, double length, double endsAt);
    void completeSubBlock (const MeasureResult& file, double endsAt);
    // The loudness of the file's own window of `span` sub-blocks ending `endsAt` into it, from its
    // history; NaN when that window does not lie wholly inside the file.
    static double windowInside (const juce::Array<float>& history, int span, double endsAt) noexcept;
    double windowPower (int subBlocks) const noexcept;
    void count (std::vector<uint32_t>& bins, double lufs, bool shortTerm);

    int fileBlocks = 0;                 // whole sub-blocks of the file being added
    juce::int64 negativeCorrelationBlocks = 0;

    MeasureResult album;
    double commonRate = -1.0;           // -1 before the first file, 0 once the rates differ
    std::vector<uint32_t> momentaryBins, shortTermBins;
    uint64_t shortTermValues = 0;
    std::array<double, MeterEngine::powerRingSize> ring {};   // the last sub-block powers of the joined programme
    int ringNext = 0;
    int64_t subBlocks = 0;
    double pendingEnergy = 0.0, pendingFill = 0.0;   // the programme's sub-block being filled
};
