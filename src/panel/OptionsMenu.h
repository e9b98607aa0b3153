#pragma once

#include "engine/DeliveryPresets.h"
#include "engine/MeasureFileOptions.h"

#include <juce_core/juce_core.h>

#include <vector>

// The header's Options menu: how files are measured from now on, the delivery presets, and measuring
// every row again. What it lists and what a choice does are worked out here, without a window.
namespace optionsmenu
{
    enum ItemId
    {
        allChannels = 1,
        firstTwoOnly,
        asMono,
        asDualMono,
        fourTimesPeak,
        precisePeak,
        measureAllAgain,
        firstPreset = 100   // then one id per preset, in the table's order
    };

    struct Item
    {
        int id = 0;            // 0: a section heading, or a separator when the text is empty too
        juce::String text;
        bool ticked = false;
    };

    // The menu for the options in force and the target and threshold now. A preset is ticked while
    // the target and threshold are its own; turning a knob afterwards simply leaves it.
    std::vector<Item> items (const MeasureFileOptions&, double target, double threshold);

    // The options after choosing `id`; unchanged for an id that is not one of them.
    MeasureFileOptions apply (MeasureFileOptions, int id);

    // The preset an id chooses; none for any other id.
    const deliverypresets::Preset* presetFor (int id);
}
