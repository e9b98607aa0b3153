#pragma once

// How measureFile takes a file, beyond the window's way of measuring it (which the defaults are,
// to the last bit): what tonnika-measure's options ask for.
struct MeasureFileOptions
{
    enum class Channels
    {
        firstTwo,   // the window's rule: a file of more than two channels is measured from its first two
        all         // loudness over every channel, weighted by position; peaks of every channel
    };

    Channels channels = Channels::firstTwo;
    bool dualMono = false;      // a one-channel file is measured as two identical channels (+3.01 dB)
    bool precisePeak = false;   // a true peak within a few hundredths of a dB, beside the standard 4x one
};
