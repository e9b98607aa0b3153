#pragma once

#include "panel/PanelPage.h"

// The Files page: the file table with LOAD, REMOVE and CLEAR ALL, the report controls, the status
// line and the target and threshold boxes. Made of the panel's controls only.
class FilesPanelPage : public PanelPage
{
public:
    PageId id() const noexcept override { return PageId::files; }
    juce::String title() const override { return "Files"; }
    juce::Point<int> baseSize() const noexcept override { return { 1000, 520 }; }
    std::vector<panellayout::Caption> sectionPanels() const override;
    std::vector<panellayout::Caption> boxCaptions() const override;
    std::vector<Spot> spots() const override;
};
