#pragma once

#include "pages/LoudnessPage.h"
#include "panel/PanelPage.h"

// The Loudness page: the selected file's loudness chart and readouts, with the transport, the report
// controls and the target knob laid over it.
class LoudnessPanelPage : public PanelPage
{
public:
    PageId id() const noexcept override { return PageId::loudness; }
    juce::String title() const override { return "Loudness"; }
    juce::Point<int> baseSize() const noexcept override { return { 860, 520 }; }
    std::vector<panellayout::Caption> sectionPanels() const override;
    std::vector<Spot> spots() const override;
    TimePlotPage* plot() noexcept override { return &view; }
    bool runsPlayhead() const noexcept override { return true; }

    LoudnessPage view;
};
