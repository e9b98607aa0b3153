/*
 * Turns one FileMeasurement into the table's cell texts and red flags, and sizes columns and rows
 * from the UI scale. cell handles an unmeasured record first, then chooses by column id among the
 * figure and meter rules, using the target and threshold passed in. columns() is built once;
 * columnWidths reads its base widths by position, not by id.
 */
#include "panel/FileTableCells.h"

#include "engine/FigureRules.h"
#include "engine/MeterRules.h"

namespace filetable
{
    const std::vector<Column>& columns()
    {
        // Built on the first call; its order is the table's initial order, with ids 1 to 10.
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

    using meterrules::isMissing;
    using meterrules::oneDecimal;

    juce::String lengthText (double durationSeconds)
    {
        return figurerules::text (figurerules::length, durationSeconds, "-");
    }

    Cell cell (const FileMeasurement& r, int columnId, double target, double threshold)
    {
        // An unmeasured record shows only the name and the error, in the Length column.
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
            // The rate in thousands with a "k" after it.
            case rateColumn:       return { oneDecimal (r.sampleRate / 1000.0) + "k", false };
            case channelsColumn:   return { meterrules::channelsText (r), false };
            case integratedColumn:
                // A file without a reading cannot be on target either, so the dash is red too.
                return { figurerules::withUnit (figurerules::loudness, r.integratedLufs, "-"),
                         isMissing (r.integratedLufs) || meterrules::isOffTarget (r.integratedLufs, target) };
            case rangeColumn:
                // Without a loudness range the value becomes nullopt, so withUnit shows the dash.
                return { figurerules::withUnit (figurerules::loudnessUnits,
                                                 r.hasLoudnessRange ? std::optional<double> (r.loudnessRangeLu) : std::nullopt, "-"),
                         false };
            case truePeakColumn:
            {
                const auto tp = meterrules::truePeak (r);
                return { figurerules::withUnit (figurerules::truePeak, tp, "-"), meterrules::isOverThreshold (tp, threshold) };
            }
            case maxColumn:
                return { figurerules::withUnit (figurerules::samplePeak, r.samplePeakMaxDbfs, "-"), meterrules::isFullScale (r.samplePeakMaxDbfs) };
            case oversColumn:
                // The count is the number of overs listed.
                return { figurerules::text (figurerules::count, r.truePeakOvers.size(), "-"), meterrules::oversAreRed (r.truePeakOvers.size()) };
            case monoColumn:
            {
                const auto verdict = meterrules::monoVerdict (r.monoLossLu);
                // Only the collapsing verdict is red.
                return { meterrules::monoWord (verdict), verdict == meterrules::MonoVerdict::collapses };
            }
            default:
                // An unknown id gives an empty cell.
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
            // The last visible column takes what remains. Example: 3 columns, 500 px wide, scale
            // 1: 232 + 66 = 298 used, last gets 500 - 2 - 298 = 200; at 300 px it would be 0,
            // raised to 20.
            if (i == visibleColumns - 1)
            {
                widths.push_back (juce::jmax (20, tableWidth - 2 - used));
                break;
            }
            // By position: a column dragged elsewhere gets the width of the place it now stands.
            widths.push_back (juce::roundToInt ((float) all[(size_t) i].width * uiScale));
            used += widths.back();
        }
        return widths;
    }

    int rowHeight (float uiScale)
    {
        const auto h = juce::roundToInt (22.0f * uiScale);
        // Example: scale 0.38 gives round(8.36) = 8, shown as 8; scale 0.2 gives 4, also 8, so
        // rows never go below 8.
        return h < 9 ? 8 : h;
    }
}
