#pragma once

#include "pages/LevelsPage.h"
#include "panel/PanelPage.h"

// The Levels page: the selected file's peak lanes, phase strip, stereo-image scope and readouts,
// with the transport, the report controls and the threshold knob laid over it. The audio under the
// running marker is read for its scope.
class LevelsPanelPage : public PanelPage
{
public:
    PageId id() const noexcept override { return PageId::levels; }
    juce::String title() const override { return "Levels"; }
    juce::Point<int> baseSize() const noexcept override { return { 860, 856 }; }
    std::vector<panellayout::Caption> sectionPanels() const override;
    std::vector<Spot> spots() const override;
    TimePlotPage* plot() noexcept override { return &view; }
    bool runsPlayhead() const noexcept override { return true; }
    bool readsPlayheadAudio() const noexcept override { return true; }

    LevelsPage view;
};
