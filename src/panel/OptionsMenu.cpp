/*
 * Builds the Options menu as plain data and maps a chosen id back to its effect. items lists three
 * sections of paired choices whose ticks mirror MeasureFileOptions, then one row per delivery
 * preset, then a separator and "Measure all again". apply turns an id into changed options, and
 * presetFor turns an id into a preset; the caller handles whatever neither covers.
 */
#include "panel/OptionsMenu.h"

#include "engine/MeterRules.h"

namespace optionsmenu
{
    std::vector<Item> items (const MeasureFileOptions& o, double target, double threshold)
    {
        // In each pair exactly one item is ticked, because both ticks come from the one field the
        // pair sets.
        const auto all = o.channels == MeasureFileOptions::Channels::all;
        std::vector<Item> list {
            { 0, "Channels" },
            { allChannels, "All channels (ITU-R BS.1770)", all },
            { firstTwoOnly, "First two only", ! all },
            { 0, "Mono files" },
            { asMono, "As mono", ! o.dualMono },
            { asDualMono, "As dual mono", o.dualMono },
            { 0, "True peak" },
            { fourTimesPeak, "4x (ITU-R BS.1770)", ! o.preciseInRecord },
            { precisePeak, "Precise", o.preciseInRecord },
            { 0, "Delivery preset" },
        };

        const auto& presets = deliverypresets::all();
        // A preset's id is firstPreset plus its index, so the third preset gets 102. It is ticked
        // only when both target and threshold match it under meterrules::sameThreshold.
        for (size_t i = 0; i < presets.size(); ++i)
        {
            const auto& p = presets[i];
            list.push_back ({ firstPreset + (int) i,
                              juce::String (p.name) + "  (" + meterrules::oneDecimal (p.target) + " LUFS, "
                                  + meterrules::oneDecimal (p.threshold) + " dBTP)",
                              meterrules::sameThreshold (target, p.target) && meterrules::sameThreshold (threshold, p.threshold) });
        }

        // A default Item, with id 0 and empty text, is a separator.
        list.push_back ({});
        list.push_back ({ measureAllAgain, "Measure all again" });
        return list;
    }

    MeasureFileOptions apply (MeasureFileOptions o, int id)
    {
        switch (id)
        {
            case allChannels:   o.channels = MeasureFileOptions::Channels::all; break;
            case firstTwoOnly:  o.channels = MeasureFileOptions::Channels::firstTwo; break;
            case asMono:        o.dualMono = false; break;
            case asDualMono:    o.dualMono = true; break;
            case fourTimesPeak: o.preciseInRecord = false; break;
            case precisePeak:   o.preciseInRecord = true; break;
            // measureAllAgain, preset ids and headings leave the options as they were.
            default:            break;
        }
        return o;
    }

    const deliverypresets::Preset* presetFor (int id)
    {
        const auto& presets = deliverypresets::all();
        const auto index = id - firstPreset;
        // An id below firstPreset or past the table gives nullptr; for example, 99 gives index -1.
        return index >= 0 && index < (int) presets.size() ? &presets[(size_t) index] : nullptr;
    }
}
