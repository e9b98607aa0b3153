#pragma once

#include "pages/PageId.h"
#include "pages/TimePlotPage.h"
#include "panel/PanelLayout.h"

#include <vector>

// The panel's controls that the pages place: the header's, the Files page's and the ones laid over
// the Loudness and Levels pages.
enum class PanelControl
{
    creditLabel, pageSelector, helpButton,
    loadButton, removeButton, clearAllButton, reportKindBox, reportButton, fileTable,
    statusLabel, progressBar, targetBox, thresholdBox,
    fileNameLabel, rewindButton, stopButton, playButton, printOutButton, speedBox,
    targetKnob, targetKnobBox, thresholdKnob, thresholdKnobBox,
    optionsButton, measureAgainButton
};

// One page of the main window as the panel sees it: its name in the page selector, its size, the
// section panels drawn behind it, where it puts the panel's controls, its own drawing (if any) and
// whether the playhead runs on it. The panel holds its pages in a list and asks them; a new page is
// a class of this kind and a row in that list.
class PanelPage
{
public:
    virtual ~PanelPage() = default;

    virtual PageId id() const noexcept = 0;
    virtual juce::String title() const = 0;
    // At UI scale 1.
    virtual juce::Point<int> baseSize() const noexcept = 0;
    virtual std::vector<panellayout::Caption> sectionPanels() const = 0;
    // The captions the panel writes beside value boxes on this page.
    virtual std::vector<panellayout::Caption> boxCaptions() const { return {}; }

    struct Spot
    {
        PanelControl control;
        juce::Rectangle<int> bounds;    // base units; empty parks the control there, hidden
    };
    // Where this page places the panel's controls. A control it does not name is hidden on it and
    // keeps its last bounds.
    virtual std::vector<Spot> spots() const = 0;
    panellayout::Spot spotFor (PanelControl) const;

    // The page's own drawing, laid behind the controls over the whole page; none for a page made of
    // controls only.
    virtual TimePlotPage* plot() noexcept { return nullptr; }

    // The playhead's marker walks while this page shows, and the audio under it is read for it.
    virtual bool runsPlayhead() const noexcept { return false; }
    virtual bool readsPlayheadAudio() const noexcept { return false; }
};
