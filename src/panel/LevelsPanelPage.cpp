/*
 * Lays out the Levels page on an 860 by 856 base: five captioned section panels down the page, and
 * the spots of the transport, report controls and threshold knob laid over the page's drawing in
 * the same coordinates.
 */
#include "panel/LevelsPanelPage.h"

using R = juce::Rectangle<int>;
using C = PanelControl;

std::vector<panellayout::Caption> LevelsPanelPage::sectionPanels() const
{
    // The first four panels share x 42 and width 776 and stack with gaps: 104 to 300, 326 to 436,
    // 458 to 610 and 634 to 720. The threshold panel, 596 to 792 across and 726 to 822 down,
    // frames the threshold knob and its value box.
    return { { R (42, 104, 776, 196), "PEAK" },
             { R (42, 326, 776, 110), "PHASE" },
             { R (42, 458, 776, 152), "STEREO IMAGE" },
             { R (42, 634, 776, 86), "MEASUREMENT" },
             { R (596, 726, 196, 96), "TRUE PEAK THRESHOLD" } };
}

std::vector<PanelPage::Spot> LevelsPanelPage::spots() const
{
    return {
        { C::creditLabel,      R (26, 10, 220, 36) },
        { C::pageSelector,     R (678, 16, 104, 24) },
        { C::helpButton,       R (784, 16, 46, 24) },
        { C::optionsButton,    R (602, 16, 72, 24) },
        { C::reportKindBox,    R (144, 744, 124, 20) },
        { C::fileNameLabel,    R (42, 52, 268, 22) },
        { C::rewindButton,     R (538, 52, 26, 22) },
        { C::stopButton,       R (568, 52, 26, 22) },
        { C::playButton,       R (598, 52, 26, 22) },
        { C::printOutButton,   R (42, 744, 94, 20) },
        { C::speedBox,         R (328, 744, 68, 20) },
        // The target knob is parked here: hidden, and kept where it would not catch a click.
        { C::targetKnob,       R() },
        { C::targetKnobBox,    R() },
        { C::thresholdKnob,    R (674, 740, 40, 40) },
        { C::thresholdKnobBox, R (657, 788, 74, 15) },
    };
}
