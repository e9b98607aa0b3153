/*
 * Renders a ReportSnapshot as fixed-width plain text. A header comes first: the kind, date,
 * target, threshold, standard, measuring notes and the overs line. Then come a heading line and
 * one line per row, using the same columns and cell texts as the sheet. A build footer closes the
 * text.
 */
#include "reports/TextReport.h"

#include "build/BuildInfo.h"

#include "reports/ReportTable.h"

namespace textreport
{
    namespace
    {
        constexpr int fileColumnWidth = 34;
        constexpr int otherColumnWidth = 14;

        int widthOf (const reporttable::ReportColumn& column)
        {
            return column.kind == reporttable::ColumnKind::file ? fileColumnWidth : otherColumnWidth;
        }
    }

    juce::String oversLine (const ReportSnapshot& s)
    {
        // The overs of each file were counted against the threshold of its own measurement.
        juce::StringArray thresholds;
        // Each distinct threshold text is kept once, in row order. For example, rows counted above
        // -1.0, -1.0 and -0.3 give two texts and so use the listed form.
        for (auto& row : s.rows)
            thresholds.addIfNotAlreadyThere (meterrules::oneDecimal (row.oversCountedAbove));
        // Empty only when the snapshot has no rows.
        if (thresholds.isEmpty())
            return {};
        if (thresholds.size() == 1)
            return "counted above " + thresholds[0] + " dBTP when measured";
        return "counted above each file's threshold when measured (" + thresholds.joinIntoString (", ") + " dBTP)";
    }

    juce::String padded (const juce::String& text, int width)
    {
        // juce::String counts code points, not bytes.
        return text.paddedRight (' ', width);
    }

    juce::String reportText (const ReportSnapshot& s)
    {
        const auto columns = reporttable::reportColumns (s.page, s.kind);

        juce::MemoryOutputStream out;
        // TONNIKA_SIGNUP_HOST must expand to a string literal, because it is joined with "\n" at
        // compile time.
        out << "Orvane\n"
            << TONNIKA_SIGNUP_HOST "\n"
            << "\n"
            << "Tonnika Offline - " << s.kindName() << "\n"
            << juce::String::repeatedString ("=", 34) << "\n"
            << "\n"
            << "Measured   " << s.dateText << "\n"
            << "Target     " << meterrules::oneDecimal (s.target) << " LUFS\n"
            << "Threshold  " << meterrules::oneDecimal (s.threshold) << " dBTP\n"
            << "Standard   ITU-R BS.1770-5\n";
        const auto measuredAs = s.measuredAs();
        // Only the first measuring text gets the label. Later texts are indented by 11 spaces, the
        // width of "Measuring  ", so they line up under it.
        for (int i = 0; i < measuredAs.size(); ++i)
            out << (i == 0 ? "Measuring  " : "           ") << measuredAs[i] << "\n";
        if (const auto overs = oversLine (s); overs.isNotEmpty())
            out << "Overs      " << overs << "\n";
        out << "\n";

        // The headings are padded to the same widths as the cells, so each heading sits over its
        // column unless a text runs past its width.
        for (auto& column : columns)
            out << padded (column.heading, widthOf (column));
        out << "\n";

        for (auto& row : s.rows)
        {
            for (auto& column : columns)
                out << padded (reporttable::cellText (row, column.kind), widthOf (column));
            out << "\n";
        }

        // TONNIKA_VERSION must also be a string literal to join the footer at compile time.
        out << "\n"
            << "made by tallowmere // " TONNIKA_SIGNUP_HOST " // build " TONNIKA_VERSION "\n";
        // Lines end in "\n" only. Any conversion of line ends happens when the text is written.
        return out.toString();
    }
}
