#pragma once

#include "pages/PageId.h"

#include <juce_core/juce_core.h>

// The report kinds each page offers, in the order of the report-kind box. The names appear in
// the box, on the sheet's title, in the text report and in the file names.
namespace reportkinds
{
    // Kind indices of each page, in list order.
    enum LoudnessKind { loudnessFullReport, loudnessSummary, dynamicRange, loudnessTruePeakLog };
    enum LevelsKind { levelsFullReport, peakSummary, phaseReport };
    enum FilesKind { deliveryCheck, filesLoudnessSummary, filesTruePeakLog };

    const juce::StringArray& kindNames (PageId);

    // The name of `kind` on `page` after clampKind.
    juce::String kindName (PageId, int kind);

    // A kind index raised to 0 when negative and lowered to the page's last kind when larger
    // (an index left over from another page's list).
    int clampKind (PageId, int kind);
}
