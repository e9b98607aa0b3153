/*
 * Each page has a fixed list of report-kind names. Kind indices are clamped into that list, so
 * every lookup here stays in range.
 */
#include "reports/ReportKinds.h"

namespace reportkinds
{
    const juce::StringArray& kindNames (PageId page)
    {
        static const juce::StringArray loudness { "Full report", "Loudness summary", "Dynamic range", "True peak log" };
        static const juce::StringArray levels { "Full report", "Peak summary", "Phase report" };
        static const juce::StringArray files { "Delivery check", "Loudness summary", "True peak log" };

        switch (page)
        {
            case PageId::loudness: return loudness;
            case PageId::levels:   return levels;
            // Files leaves the switch and takes the same return as any unlisted value.
            case PageId::files:    break;
        }
        return files;
    }

    int clampKind (PageId page, int kind)
    {
        // For example, kind 3 on Levels, whose list has three names, becomes 2 ("Phase report").
        // Kind -1 becomes 0.
        return juce::jlimit (0, kindNames (page).size() - 1, kind);
    }

    juce::String kindName (PageId page, int kind)
    {
        return kindNames (page)[clampKind (page, kind)];
    }
}
