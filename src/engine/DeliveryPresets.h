#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The common delivery targets: a loudness target and a true-peak ceiling by name. One table for
// tonnika-measure's --preset and the window's Options menu.
namespace deliverypresets
{
    struct Preset
    {
        const char* name;
        const char* use;
        double target;      // LUFS
        double threshold;   // dBTP
    };

    const std::vector<Preset>& all();

    // The preset of that name, ignoring case; nullptr when there is none.
    const Preset* find (const juce::String& name);

    // One line per preset: name, target, ceiling and what it is for.
    juce::String listing();
}
