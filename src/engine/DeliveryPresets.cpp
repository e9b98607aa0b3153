/*
 * Holds the delivery presets in one function-local static table, built on first use. Lookups and
 * the printed listing both read from that one table.
 */
#include "engine/DeliveryPresets.h"

#include "engine/MeterRules.h"

namespace deliverypresets
{
    const std::vector<Preset>& all()
    {
        static const std::vector<Preset> presets {
            { "streaming", "music for streaming services", -14.0, -1.0 },
            { "apple", "Apple Music and podcasts", -16.0, -1.0 },
            { "ebu-r128", "broadcast, EBU R 128", -23.0, -1.0 },
            { "atsc-a85", "broadcast, ATSC A/85", -24.0, -2.0 },
        };
        return presets;
    }

    const Preset* find (const juce::String& name)
    {
        // Returns a pointer into the static table, which stays valid for the program's life; the
        // first case-insensitive match wins.
        for (auto& p : all())
            if (name.equalsIgnoreCase (p.name))
                return &p;
        return nullptr;
    }

    juce::String listing()
    {
        juce::String out;
        // The name is padded to 11 characters, then target and ceiling are each right-aligned in
        // an 11-character column, so the rows line up.
        for (auto& p : all())
            out << juce::String (p.name).paddedRight (' ', 11)
                << (meterrules::oneDecimal (p.target) + " LUFS").paddedLeft (' ', 11)
                << (meterrules::oneDecimal (p.threshold) + " dBTP").paddedLeft (' ', 11) << "  " << p.use << "\n";
        return out;
    }
}
