#pragma once

#include "engine/FileMeasurement.h"
#include "engine/GatedLoudness.h"

#include <juce_core/juce_core.h>

// The figures the analysis pages show, at the playhead or for the whole file, computed from a
// finished measurement. Levels use -200 for "no value", as everywhere.
namespace pagereadings
{
    // Gated loudness (the two-stage gating of BS.1770: absolute -70, then 10 LU below the mean)
    // over the first n entries of a momentary history; -200 when nothing passes. For one reading;
    // a page that reads again and again keeps a GatedLoudness of the record instead.
    double gatedLoudnessUpTo (const juce::Array<float>& momentaryHistory, int n);

    // The largest of the first n entries; n < 0 or past the end means the whole history;
    // -200 for an empty stretch.
    double peakUpTo (const juce::Array<float>& history, int n);

    struct TruePeaks
    {
        double left = FileMeasurement::missingLevel;
        double right = FileMeasurement::missingLevel;
    };

    // Each channel's true peak: with the marker on, the largest of its own per-block true peaks up to
    // the marker; with it off, the whole file's.
    TruePeaks truePeaksAt (const FileMeasurement&, bool markerActive, double playheadSeconds);

    // A level with one decimal, or an em dash when it has no value.
    juce::String formatReading (double level);

    struct Loudness
    {
        double integrated = FileMeasurement::missingLevel;
        double momentary = FileMeasurement::missingLevel;
        double shortTerm = FileMeasurement::missingLevel;
        double truePeak = FileMeasurement::missingLevel;
        bool hasRange = false;
        double range = 0.0;
    };

    // The largest true peak of every measured channel: up to the marker, or the whole file's.
    double truePeakAt (const FileMeasurement&, bool markerActive, double playheadSeconds);

    // The Loudness page's five figures. Without a measured record every one is missing. `gate` is
    // the record's momentary history made ready for gating; the true peak is truePeakAt, which for
    // a stereo file is the larger of the two channels' (truePeaksAt), as the Levels page shows them.
    Loudness loudnessAt (const FileMeasurement*, const GatedLoudness& gate, bool markerActive, double playheadSeconds);

    struct Levels
    {
        double peakLeft = FileMeasurement::missingLevel;
        double peakRight = FileMeasurement::missingLevel;
        double truePeakLeft = FileMeasurement::missingLevel;
        double truePeakRight = FileMeasurement::missingLevel;
        bool hasMono = false;       // a measured record: the mono verdict is known
        double monoLossLu = 0.0;
    };

    // The Levels page's figures; each true peak is its own channel's (truePeaksAt).
    Levels levelsAt (const FileMeasurement*, bool markerActive, double playheadSeconds);
}
