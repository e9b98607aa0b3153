#pragma once

#include "engine/FileMeasurement.h"
#include "engine/MeterRules.h"
#include "pages/KeptTexts.h"
#include "pages/TimeAxis.h"
#include "pages/TimeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the Loudness and Levels pages share: the shown record, the scale from design units to
// pixels, the threshold, the playhead, the time view with its gestures (dragging a plot, a click
// that seeks, Shift with the wheel), and the callbacks that keep the other page in step.
class TimePlotPage : public juce::Component
{
public:
    TimePlotPage();

    // The record shown, or none. A new record resets the view.
    void setRecord (SharedMeasurement);
    const SharedMeasurement& getRecord() const noexcept { return record; }
    void setScale (float);
    void setThreshold (double dbtp);
    // The loudness target, for a page that shows it.
    virtual void setTarget (double lufs) { juce::ignoreUnused (lufs); }
    // The audio under the running marker, for a page that shows it; a count of 0 empties it.
    virtual void setPlayheadAudio (const float* left, const float* right, int count) { juce::ignoreUnused (left, right, count); }
    // Whether the file's audio for the marker is still being opened, for a page that says so.
    virtual void setPlayheadAudioOpening (bool opening) { juce::ignoreUnused (opening); }
    // A moving marker repaints only what it changes: its old and new columns and the readings.
    void setPlayhead (double seconds, bool markerActive);
    // Another page's view; stored without calling back.
    void setView (float viewStart, float zoom);
    const TimeView& getView() const noexcept { return view; }

    std::function<void (float viewStart, float zoom)> onViewChanged;
    std::function<void (double seconds)> onSeek;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    // A new record has been set: anything kept from the last one must go.
    virtual void recordChanged() {}
    // The user zoomed on this page (the view has changed and the page repainted).
    virtual void zoomed() {}

    // Zooms about an anchor across the plot band, repaints and reports it.
    void zoomBy (float factor, float anchor);

    // Where the page draws the marker, top to bottom, and the readings that follow it (design units).
    virtual juce::Range<float> markerSpan() const noexcept = 0;
    virtual juce::Rectangle<float> readingsArea() const noexcept = 0;
    // Repaints an area given in design units.
    void repaintDesign (juce::Rectangle<float> area);

    juce::Point<float> toDesign (juce::Point<float> pixels) const noexcept { return pixels / scale; }
    bool isMeasured() const noexcept { return record != nullptr && record->measured; }
    double shownDuration() const noexcept { return isMeasured() ? record->durationSeconds : 0.0; }
    timeaxis::Visible visible() const noexcept;

    SharedMeasurement record;
    float scale = 1.0f;
    double threshold = meterrules::defaultThreshold;
    double playheadSeconds = 0.0;
    bool markerActive = false;
    TimeView view;
    KeptTexts texts;

private:
    void viewChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimePlotPage)
};
