/*
 * Lays out the Files page in its 1000 by 520 base coordinates: one captioned section panel around
 * the buttons and the table, two captions over the value boxes below it, and the rectangle each
 * panel control takes on this page.
 */
#include "panel/FilesPanelPage.h"

using R = juce::Rectangle<int>;
using C = PanelControl;

std::vector<panellayout::Caption> FilesPanelPage::sectionPanels() const
{
    // The FILES panel spans y 66 to 452, enclosing the button row at y 80 and the table at 112 to
    // 438. The status row at y 468 stays below it.
    return { { R (42, 66, 916, 386), "FILES" } };
}

std::vector<panellayout::Caption> FilesPanelPage::boxCaptions() const
{
    // Each caption ends eight units left of its box on the same row. TARGET ends at 522 and its
    // box starts at 530; the threshold caption ends at 760 and its box starts at 768.
    return { { R (462, 470, 60, 14), "TARGET" },
             { R (644, 470, 116, 14), "TRUE PEAK THRESHOLD" } };
}

std::vector<PanelPage::Spot> FilesPanelPage::spots() const
{
    return {
        { C::creditLabel,    R (26, 10, 220, 36) },
        { C::pageSelector,   R (818, 16, 104, 24) },
        { C::helpButton,     R (924, 16, 46, 24) },
        { C::optionsButton,  R (742, 16, 72, 24) },
        { C::loadButton,     R (54, 80, 74, 22) },
        { C::removeButton,   R (136, 80, 74, 22) },
        { C::clearAllButton, R (218, 80, 74, 22) },
        { C::measureAgainButton, R (300, 80, 116, 22) },
        { C::reportKindBox,  R (722, 80, 132, 22) },
        { C::reportButton,   R (862, 80, 84, 22) },
        { C::fileTable,      R (54, 112, 892, 326) },
        { C::statusLabel,    R (54, 468, 220, 22) },
        { C::progressBar,    R (282, 470, 130, 18) },
        { C::targetBox,      R (530, 468, 92, 22) },
        { C::thresholdBox,   R (768, 468, 92, 22) },
    };
}
