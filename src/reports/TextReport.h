#pragma once

#include "reports/ReportSnapshot.h"

// The report as plain text: the same figures as the sheet, every row of the snapshot (also those
// the sheet had no room for), no chart and no key.
namespace textreport
{
    // The whole text with "\n" line ends; written to disk every "\n" becomes CR LF. Columns are
    // padded with spaces to 34 code points (File) or 14 (every other column); a longer text is
    // written whole and the next column follows it directly.
    juce::String reportText (const ReportSnapshot&);

    // What the header says of the overs: the threshold they were counted against when measured
    // ("counted above -0.3 dBTP when measured"), or the thresholds when the files differ; empty
    // without rows.
    juce::String oversLine (const ReportSnapshot&);

    // Pads `text` on the right to at least `width` code points.
    juce::String padded (const juce::String& text, int width);
}
