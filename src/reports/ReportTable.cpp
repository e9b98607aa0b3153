/*
 * Decides the layout and content of the report table. reportColumns picks the column list for a
 * page and a clamped kind. Then, for each row, cellText formats a cell and isCellRed judges it by
 * its ColumnKind, reading only the frozen ReportRow. redMeansLine sums up which red rules the
 * chosen columns can show. The sheet and the text report both call these functions, so a column
 * added here appears in both. A new ColumnKind needs a case in heading and cellText and, if it can
 * be red, in isCellRed and redMeansLine.
 */
#include "reports/ReportTable.h"

#include "engine/FigureRules.h"
#include "engine/MeterRules.h"

#include <algorithm>

namespace reporttable
{
    namespace
    {
        using meterrules::oneDecimal;

        juce::String twoDecimals (double value)
        {
            return juce::String (value + 0.0, 2); // + 0.0: a negative zero reads "0.00"
        }

        // A level with its decimals, or "--" when missing; the unit follows either way.
        juce::String level (const figurerules::Rule& rule, double value)
        {
            return figurerules::withUnit (rule, value, "--", true);
        }

        ReportColumn column (ColumnKind kind, float width)
        {
            // Every column except File is right-aligned. Headings come from heading(), so the
            // sheet and the text report name columns the same way.
            return { kind, heading (kind), width, kind != ColumnKind::file };
        }

        // True when at least one column's kind is among `kinds`. An empty column list gives false.
        bool has (const std::vector<ReportColumn>& columns, std::initializer_list<ColumnKind> kinds)
        {
            return std::any_of (columns.begin(), columns.end(), [&] (const ReportColumn& c)
            {
                return std::find (kinds.begin(), kinds.end(), c.kind) != kinds.end();
            });
        }
    }

    juce::String heading (ColumnKind kind)
    {
        switch (kind)
        {
            case ColumnKind::file:          return "File";
            case ColumnKind::length:        return "Length";
            case ColumnKind::integrated:    return "Integrated";
            case ColumnKind::range:         return "Range";
            case ColumnKind::truePeak:      return "True peak";
            case ColumnKind::maxPeak:       return "Max peak";
            case ColumnKind::overs:         return "Overs";
            case ColumnKind::peakLeft:      return "Peak L";
            case ColumnKind::peakRight:     return "Peak R";
            case ColumnKind::truePeakLeft:  return "TP L";
            case ColumnKind::truePeakRight: return "TP R";
            case ColumnKind::lowest:        return "Lowest";
            case ColumnKind::width:         return "Width";
            case ColumnKind::cancelling:    return "Cancelling";
            case ColumnKind::verdict:       return "Verdict";
            case ColumnKind::inMono:        return "In mono";
        }
        // Reached only for a value outside the enum.
        return {};
    }

    std::vector<ReportColumn> reportColumns (PageId page, int kind)
    {
        using K = ColumnKind;
        // The kind is clamped first, so an index left over from a longer list on another page
        // lands on this page's last kind. Each switch below can then treat default as that last
        // kind.
        kind = reportkinds::clampKind (page, kind);

        using namespace reportkinds;

        if (page == PageId::loudness)
        {
            switch (kind)
            {
                case loudnessFullReport:
                         return { column (K::file, 210), column (K::length, 66), column (K::integrated, 96),
                                  column (K::range, 70), column (K::truePeak, 86), column (K::overs, 54) };
                case loudnessSummary:
                         return { column (K::file, 210), column (K::length, 70), column (K::integrated, 100),
                                  column (K::range, 80) };
                case dynamicRange:
                         return { column (K::file, 210), column (K::integrated, 100), column (K::range, 80),
                                  column (K::maxPeak, 90) };
                // Covers loudnessTruePeakLog, index 3, the only index left after clamping.
                default: return { column (K::file, 210), column (K::truePeak, 90), column (K::truePeakLeft, 80),
                                  column (K::truePeakRight, 80), column (K::overs, 60) };
            }
        }

        if (page == PageId::levels)
        {
            switch (kind)
            {
                // The widths here add up to 198 + 4 × 80 + 60 + 90 = 668. The other layouts stay
                // below that, for example 582 for the loudness full report and 656 for the
                // delivery check.
                case levelsFullReport:   // seven columns: the file's gives up 12 so all fit in 668
                         return { column (K::file, 198), column (K::peakLeft, 80), column (K::peakRight, 80),
                                  column (K::truePeakLeft, 80), column (K::truePeakRight, 80),
                                  column (K::overs, 60), column (K::inMono, 90) };
                case peakSummary:
                         return { column (K::file, 210), column (K::peakLeft, 80), column (K::peakRight, 80),
                                  column (K::truePeakLeft, 80), column (K::truePeakRight, 80),
                                  column (K::overs, 60) };
                // Covers phaseReport, index 2.
                default: return { column (K::file, 170), column (K::inMono, 96), column (K::length, 64),
                                  column (K::lowest, 70), column (K::width, 66), column (K::cancelling, 84) };
            }
        }

        // Reached by the Files page, the only page left after Loudness and Levels.
        switch (kind)
        {
            case deliveryCheck:
                     return { column (K::file, 210), column (K::length, 66), column (K::integrated, 96),
                              column (K::range, 70), column (K::truePeak, 86), column (K::overs, 54),
                              column (K::verdict, 74) };
            case filesLoudnessSummary:
                     return { column (K::file, 210), column (K::length, 70), column (K::integrated, 100),
                              column (K::range, 80) };
            // Covers filesTruePeakLog, index 2.
            default: return { column (K::file, 210), column (K::truePeak, 90), column (K::truePeakLeft, 80),
                              column (K::truePeakRight, 80), column (K::overs, 60) };
        }
    }

    juce::String cellText (const ReportRow& row, ColumnKind kind)
    {
        switch (kind)
        {
            // Mono takes precedence over the layout. A six-channel file reads, for example,
            // "take.wav  (5.1)", with two spaces before the parenthesis. A plain stereo file shows
            // its name alone.
            case ColumnKind::file:          return row.isMono ? row.name + "  (mono)"
                                                 : row.layout.isNotEmpty() ? row.name + "  (" + row.layout + ")" : row.name;
            case ColumnKind::length:        return figurerules::text (figurerules::length, row.lengthSeconds, "--");
            case ColumnKind::integrated:    return level (figurerules::loudness, row.integrated);
            case ColumnKind::range:
                // The range is passed as missing unless hasRange is set. A file without a range
                // therefore reads "--" plus the unit, not 0.0.
                return figurerules::withUnit (figurerules::loudnessUnits,
                                              row.hasRange ? std::optional<double> (row.range) : std::nullopt, "--");
            case ColumnKind::truePeak:      return level (figurerules::truePeak, row.truePeak);
            case ColumnKind::maxPeak:       return level (figurerules::samplePeak, row.maxPeak);
            case ColumnKind::overs:         return figurerules::text (figurerules::count, row.overs, "--");
            case ColumnKind::peakLeft:      return level (figurerules::samplePeak, row.peakLeft);
            case ColumnKind::peakRight:     return level (figurerules::samplePeak, row.peakRight);
            case ColumnKind::truePeakLeft:  return level (figurerules::truePeak, row.truePeakLeft);
            case ColumnKind::truePeakRight: return level (figurerules::truePeak, row.truePeakRight);
            case ColumnKind::lowest:
                // Any value above 8 can only be the noCorrelation marker (9.0) from a file without
                // a correlation history.
                return row.lowestCorrelation > 8.0 ? juce::String ("--") : twoDecimals (row.lowestCorrelation);
            case ColumnKind::width:         return twoDecimals (row.width);
            case ColumnKind::cancelling:
                // Zero or negative seconds read "none". Under 60 s, the text is oneDecimal's
                // output plus " s". From 60 s on, minutesSeconds formats it.
                if (row.cancellingSeconds <= 0.0)
                    return "none";
                if (row.cancellingSeconds < 60.0)
                    return oneDecimal (row.cancellingSeconds) + " s";
                return meterrules::minutesSeconds (row.cancellingSeconds);
            case ColumnKind::verdict:       return meterrules::deliveryWord (row.passesDelivery());
            case ColumnKind::inMono:
                // The loss is shown after the verdict word with a minus sign in front. For
                // example, monoLoss 2.5 gives the word, two spaces, then "-2.5".
                return juce::String (meterrules::monoWord (row.monoLoss)) + "  -" + oneDecimal (row.monoLoss);
        }
        return {};
    }

    bool isCellRed (const ReportRow& row, ColumnKind kind)
    {
        switch (kind)
        {
            // These use the flags frozen in the row, not the target or threshold in force now.
            case ColumnKind::integrated:    return row.offTarget;
            case ColumnKind::truePeak:
            case ColumnKind::truePeakLeft:
            case ColumnKind::truePeakRight: return row.overThreshold;
            // Sample peaks turn red from their value alone, through isFullScale, whatever the
            // target and threshold are.
            case ColumnKind::maxPeak:       return meterrules::isFullScale (row.maxPeak);
            case ColumnKind::peakLeft:      return meterrules::isFullScale (row.peakLeft);
            case ColumnKind::peakRight:     return meterrules::isFullScale (row.peakRight);
            case ColumnKind::overs:         return meterrules::oversAreRed (row.overs);
            case ColumnKind::verdict:       return ! row.passesDelivery();
            // Only the collapses verdict is red; any milder verdict stays in ink.
            case ColumnKind::inMono:        return meterrules::monoVerdict (row.monoLoss) == meterrules::MonoVerdict::collapses;
            default:                        return false;
        }
    }

    juce::String redMeansLine (const std::vector<ReportColumn>& columns)
    {
        using K = ColumnKind;
        juce::StringArray phrases;
        // Each phrase is added once if any column that can show that kind of red is present. The
        // verdict counts for both target and threshold because passesDelivery combines offTarget
        // and overThreshold.
        if (has (columns, { K::integrated, K::verdict }))
            phrases.add ("more than 1 LU from your target");
        if (has (columns, { K::truePeak, K::overs, K::truePeakLeft, K::truePeakRight, K::verdict }))
            phrases.add ("above your true peak threshold");
        if (has (columns, { K::maxPeak, K::peakLeft, K::peakRight }))
            phrases.add ("a sample peak at full scale");
        if (has (columns, { K::inMono }))
            phrases.add ("more than 3 LU lost when summed to mono");

        if (phrases.isEmpty())
            return {};

        // The phrases are joined with commas, with ", or " before the last one. Two phrases give
        // "A, or B" and three give "A, B, or C".
        auto line = phrases[0];
        for (int i = 1; i < phrases.size(); ++i)
            line += (i == phrases.size() - 1 ? ", or " : ", ") + phrases[i];
        return "Red means " + line + ".";
    }
}
