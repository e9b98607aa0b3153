#pragma once

#include "pages/KeptRegion.h"
#include "pages/PageReadings.h"
#include "pages/ReadoutBox.h"
#include "pages/TimePlotPage.h"

#include <array>

// The selected file's loudness over time: a ruled chart of the short-term and momentary traces
// against the target, with the range band, the integrated rule and the true-peak ticks, and five
// readouts that double as the chart's key and switch its traces on and off. Draws in design units
// (860 x 520) under the panel's UI scale; the panel's own controls sit over it, so it takes the
// mouse only over the chart, the scroll bar, the zoom buttons and the readout row.
class LoudnessPage : public TimePlotPage
{
public:
    enum Readout { integrated = 0, momentary, shortTerm, range, truePeak, numReadouts };

    LoudnessPage();

    void setTarget (double lufs) override;
    // Off: the chart is drawn afresh at every paint instead of kept between paints.
    void setKeepsLayers (bool);
    bool isLit (Readout r) const noexcept { return lit[(size_t) r]; }
    // What a press on a readout does: flips it (unless refused), repaints and reports the change.
    void toggleReadout (Readout);

    // After a readout toggle or a zoom made on this page.
    std::function<void()> onChanged;

    // The five figures the page shows now, at the playhead or for the whole file.
    pagereadings::Loudness currentReadings() const;

    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    // Loudness to y on the chart: -4 LUFS at its top edge, -56 at its bottom.
    static float loudnessToY (double lufs) noexcept;

    // The five readouts as they are drawn for these figures.
    static std::array<ReadoutBox, numReadouts> readouts (const pagereadings::Loudness&, const std::array<bool, numReadouts>& lit,
                                                         bool measured, double target, double threshold);

    // Flips a readout's lit flag unless that would leave neither the momentary nor the short-term
    // trace drawn; returns whether it flipped.
    static bool toggle (std::array<bool, numReadouts>& lit, Readout) noexcept;

private:
    void recordChanged() override;
    void zoomed() override;
    juce::Range<float> markerSpan() const noexcept override { return { 112.0f, 282.0f }; }
    juce::Rectangle<float> readingsArea() const noexcept override { return { 42.0f, 362.0f, 776.0f, 64.0f }; }

    bool hasData() const noexcept;
    // The grid lines on the chart's paper, or the ones beside it.
    void paintGridLines (juce::Graphics&, bool onPaper);
    void paintGridLabels (juce::Graphics&);
    void paintTraces (juce::Graphics&);
    void paintMarks (juce::Graphics&, const pagereadings::Loudness&, timeaxis::Visible);
    void paintShortTerm (juce::Graphics&, const timeaxis::Columns&);
    void paintMomentary (juce::Graphics&, const timeaxis::Columns&);
    void paintTarget (juce::Graphics&);
    void paintScrollBar (juce::Graphics&);
    void paintZoomButton (juce::Graphics&, float x, const juce::String& glyph, bool enabled);
    void paintReadouts (juce::Graphics&, const pagereadings::Loudness&);

    double target = meterrules::defaultTarget;
    GatedLoudness gate;
    KeptRegion chartRegion;
    std::array<bool, numReadouts> lit { true, false, true, false, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessPage)
};
