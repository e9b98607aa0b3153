#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where every child of the main panel goes on each page, in base units (UI scale 1),
// and the captioned section panels the panel draws behind them.
namespace panellayout
{
    enum Page
    {
        filesPage = 0,
        loudnessPage = 1,
        levelsPage = 2
    };

    enum class Child
    {
        creditLabel, pageSelector, helpButton,
        loadButton, removeButton, clearAllButton, reportKindBox, reportButton, fileTable,
        statusLabel, progressBar, targetBox, thresholdBox,
        loudnessPage, levelsPage, fileNameLabel, rewindButton, stopButton, playButton,
        printOutButton, speedBox, targetKnob, targetKnobBox, thresholdKnob, thresholdKnobBox
    };

    struct Placement
    {
        Child child;
        juce::Rectangle<int> bounds;
    };

    struct Caption
    {
        juce::Rectangle<int> bounds;
        juce::String text;
    };

    // The page's size at UI scale 1: Files 1000 x 520, Loudness 860 x 520, Levels 860 x 856.
    juce::Point<int> baseSize (int page);

    // The children placed on `page`; children not listed keep their last bounds (and are hidden).
    std::vector<Placement> placements (int page);

    // The section panels of `page` (rectangle and caption).
    std::vector<Caption> sectionPanels (int page);

    // The captions the panel itself writes beside the value boxes on `page` (Files only).
    std::vector<Caption> boxCaptions (int page);

    // A base-unit rectangle at `scale`, each of x, y, width and height rounded on its own.
    juce::Rectangle<int> scaled (juce::Rectangle<int> base, float scale);

    // The width of a section caption's tab for `caption`.
    int captionTabWidth (const juce::String& caption);
}
