#pragma once

#include <juce_core/juce_core.h>

// The level scales that the pages' plots and the report charts share, as how far below a plot's
// top edge a level lies: 0 at the top edge, 1 at the bottom; a level beyond the scale stays on
// its edge.
namespace levelscale
{
    // Loudness: -4 LUFS at the top, -56 at the bottom.
    inline float loudnessDepth (double lufs) noexcept
    {
        return (float) ((-4.0 - juce::jlimit (-56.0, -4.0, lufs)) / 52.0);
    }

    // Peak levels: +6 dB at the top, -54 at the bottom.
    inline float peakDepth (double level) noexcept
    {
        return (float) ((6.0 - juce::jlimit (-54.0, 6.0, level)) / 60.0);
    }
}
