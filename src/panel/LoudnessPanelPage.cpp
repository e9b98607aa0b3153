/*
 * Lays out the Loudness page on an 860 by 520 base: the LOUDNESS and MEASUREMENT panels, and the
 * spots of the transport, report controls and target knob.
 */
#include "panel/LoudnessPanelPage.h"

using R = juce::Rectangle<int>;
using C = PanelControl;

std::vector<panellayout::Caption> LoudnessPanelPage::sectionPanels() const
{
    return { { R (42, 92, 776, 232), "LOUDNESS" },
             { R (42, 352, 776, 142), "MEASUREMENT" } };
}

std::vector<PanelPage::Spot> LoudnessPanelPage::spots() const
{
    // The target knob (749 to 789 across, 382 to 422 down) and its box below it sit at the right
    // end of the MEASUREMENT panel, which spans x 42 to 818 and y 352 to 494.
    return {
        { C::creditLabel,    R (26, 10, 220, 36) },
        { C::pageSelector,   R (678, 16, 104, 24) },
        { C::helpButton,     R (784, 16, 46, 24) },
        { C::optionsButton,  R (602, 16, 72, 24) },
        { C::reportKindBox,  R (156, 464, 132, 20) },
        { C::fileNameLabel,  R (42, 52, 268, 22) },
        { C::rewindButton,   R (538, 52, 26, 22) },
        { C::stopButton,     R (568, 52, 26, 22) },
        { C::playButton,     R (598, 52, 26, 22) },
        { C::printOutButton, R (54, 464, 94, 20) },
        { C::speedBox,       R (352, 464, 68, 20) },
        { C::targetKnob,     R (749, 382, 40, 40) },
        { C::targetKnobBox,  R (732, 428, 74, 15) },
    };
}
