#pragma once

#include "engine/FileMeasurement.h"
#include "engine/MeterRules.h"
#include "pages/KeptRegion.h"
#include "pages/PageReadings.h"
#include "pages/ReadoutBox.h"
#include "pages/TimeAxis.h"
#include "pages/TimeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The selected file's loudness over time: a ruled chart of the short-term and momentary traces
// against the target, with the range band, the integrated rule and the true-peak ticks, and five
// readouts that double as the chart's key and switch its traces on and off. Draws in design units
// (860 x 520) under the panel's UI scale; the panel's own controls sit over it, so it takes the
// mouse only over the chart, the scroll bar, the zoom buttons and the readout row.
class LoudnessPage : public juce::Component
{
public:
    enum Readout { integrated = 0, momentary, shortTerm, range, truePeak, numReadouts };

    LoudnessPage();

    // The record stays the list's; the page only reads it and must be given null before it goes.
    // A new record resets the view.
    void setRecord (const FileMeasurement*);
    const FileMeasurement* getRecord() const noexcept { return record; }
    void setScale (float);
    void setTarget (double lufs);
    void setThreshold (double dbtp);
    void setPlayhead (double seconds, bool markerActive);
    // Off: the chart is drawn afresh at every paint instead of kept between paints.
    void setKeepsLayers (bool);
    // Another page's view; stored without calling back.
    void setView (float viewStart, float zoom);
    const TimeView& getView() const noexcept { return view; }
    bool isLit (Readout r) const noexcept { return lit[(size_t) r]; }
    // What a press on a readout does: flips it (unless refused), repaints and reports the change.
    void toggleReadout (Readout);

    std::function<void()> onChanged;
    std::function<void (float viewStart, float zoom)> onViewChanged;
    std::function<void (double seconds)> onSeek;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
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
    juce::Point<float> toDesign (juce::Point<float> pixels) const noexcept { return pixels / scale; }
    double shownDuration() const noexcept;
    void zoomBy (float factor, float anchor);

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

    const FileMeasurement* record = nullptr;
    float scale = 1.0f;
    double target = meterrules::defaultTarget, threshold = meterrules::defaultThreshold;
    double playheadSeconds = 0.0;
    bool markerActive = false;
    GatedLoudness gate;
    KeptRegion chartRegion;
    TimeView view;
    std::array<bool, numReadouts> lit { true, false, true, false, false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessPage)
};
