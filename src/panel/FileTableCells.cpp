#include "panel/FileTableCells.h"

#include <cmath>

namespace filetable
{
    const std::vector<Column>& columns()
    {
        static const std::vector<Column> all {
            { fileColumn,       "File",       232 },
            { lengthColumn,     "Length",     66 },
            { rateColumn,       "Rate",       60 },
            { channelsColumn,   "Ch",         46 },
            { integratedColumn, "Integrated", 96 },
            { rangeColumn,      "Range",      72 },
            { truePeakColumn,   "True Peak",  92 },
            { maxColumn,        "MAX",        86 },
            { oversColumn,      "Overs",      58 },
            { monoColumn,       "In mono",    74 },
        };
        return all;
    }

    static bool isMissing (double level) { return level <= FileMeasurement::missingBelow; }

    static juce::String oneDecimal (double value) { return juce::String (value, 1); }

    static juce::String levelText (double level, const char* unit)
    {
        return isMissing (level) ? juce::String ("-") : oneDecimal (level) + unit;
    }

    juce::String lengthText (double durationSeconds)
    {
        const auto whole = (juce::int64) durationSeconds; // truncates toward zero
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    Cell cell (const FileMeasurement& r, int columnId, double target, double threshold)
    {
        if (! r.measured)
        {
            // A file that could not be read shows its name and the reason, both red.
            if (columnId == fileColumn)   return { r.fileName, true };
            if (columnId == lengthColumn) return { r.errorText, true };
            return {};
        }

        switch (columnId)
        {
            case fileColumn:       return { r.fileName, false };
            case lengthColumn:     return { lengthText (r.durationSeconds), false };
            case rateColumn:       return { oneDecimal (r.sampleRate / 1000.0) + "k", false };
            case channelsColumn:   return { r.isMono ? "Mono" : "St", false };
            case integratedColumn:
                // A file without a reading cannot be on target either, so the dash is red too.
                return { levelText (r.integratedLufs, " LUFS"),
                         isMissing (r.integratedLufs) || std::abs (r.integratedLufs - target) > 1.0 };
            case rangeColumn:
                return { r.hasLoudnessRange ? oneDecimal (r.loudnessRangeLu) + " LU" : juce::String ("-"), false };
            case truePeakColumn:
            {
                const auto tp = juce::jmax (r.truePeakLeftDbtp, r.truePeakRightDbtp);
                return { levelText (tp, " dBTP"), tp > threshold };
            }
            case maxColumn:
                return { levelText (r.samplePeakMaxDbfs, " dBFS"), r.samplePeakMaxDbfs >= 0.0 };
            case oversColumn:
                return { juce::String (r.truePeakOvers.size()), r.truePeakOvers.size() > 0 };
            case monoColumn:
                if (r.monoLossLu > 3.0) return { "COLLAPSES", true };
                if (r.monoLossLu > 1.5) return { "THINS OUT", false };
                return { "HOLDS UP", false };
            default:
                return {};
        }
    }

    std::vector<int> columnWidths (int visibleColumns, int tableWidth, float uiScale)
    {
        std::vector<int> widths;
        const auto& all = columns();
        int used = 0;
        for (int i = 0; i < visibleColumns; ++i)
        {
            if (i == visibleColumns - 1)
            {
                widths.push_back (juce::jmax (20, tableWidth - 2 - used));
                break;
            }
            widths.push_back (juce::roundToInt ((float) all[(size_t) i].width * uiScale));
            used += widths.back();
        }
        return widths;
    }

    int rowHeight (float uiScale)
    {
        const auto h = juce::roundToInt (22.0f * uiScale);
        return h < 9 ? 8 : h;
    }
}
