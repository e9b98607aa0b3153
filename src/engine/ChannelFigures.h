#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Per-channel figures of a measured file and how its channels were taken: what measureFile adds
// to the record when its options change the measurement or tonnika-measure asks for them.
struct ChannelFigures
{
    static constexpr double missingLevel = -200.0;

    struct Channel
    {
        juce::String name;                           // "L", "R", "C", "LFE", "Ls", ... (see ChannelLayout)
        double weight = 1.0;                         // in the loudness over all channels
        double samplePeakDbfs = missingLevel;
        double truePeakDbtp = missingLevel;          // the standard 4x figure
        double preciseTruePeakDbtp = missingLevel;   // only with the precise true peak
    };

    std::vector<Channel> channels;   // the measured channels, in the file's order
    juce::String layoutSource;       // where the positions came from: "file", "format order", "common order", "unknown"
    int fileChannels = 0;            // how many the file has
    juce::String layoutName;         // "5.1", "7.1", "4.0", ...; "6 ch" where the positions are not all known
    bool allChannels = false;        // the loudness is over every channel of a file of more than two
    bool dualMono = false;           // a one-channel file measured as two identical channels
    bool precise = false;            // the precise true peak was measured

    // The largest over the channels; missing when there is none.
    double truePeakDbtp() const noexcept;
    double samplePeakDbfs() const noexcept;
    double preciseTruePeakDbtp() const noexcept;
};
