#pragma once

#include "settings/AppSettings.h"

#include <juce_events/juce_events.h>

#include <functional>

// The settings the whole window follows (the loudness target, the true-peak threshold and the
// folder of the last LOAD), read once from their file and written back after changes.
//
// A knob being dragged sets a value many times a second, so writing waits for a quiet moment:
// the file is written once, `quietMs` after the last change, and at the latest when this object
// goes (at exit). Every write is atomic (AppSettings::save). The threshold is kept within the
// shared rules' limits whenever it is set. Message thread only.
class MeterSettings : private juce::Timer
{
public:
    // Writes the settings somewhere; the file by default, a test's counter otherwise.
    using Store = std::function<void (const AppSettings&)>;

    static constexpr int defaultQuietMs = 500;

    explicit MeterSettings (const juce::File& file, int quietMs = defaultQuietMs);
    MeterSettings (const AppSettings& initial, Store store, int quietMs = defaultQuietMs);
    // Writes what has not been written yet.
    ~MeterSettings() override;

    double getTarget() const noexcept { return values.target; }
    double getThreshold() const noexcept { return values.threshold; }
    const juce::String& getLastFolder() const noexcept { return values.lastFolder; }
    const MeasureFileOptions& getMeasuring() const noexcept { return values.measuring; }

    // Any number for the target; the threshold clamped. Each change is written after the quiet moment.
    void setTarget (double lufs);
    void setThreshold (double dbtp);
    void setLastFolder (const juce::String& folder);
    // How files measured from now on are taken.
    void setMeasuring (const MeasureFileOptions&);
    // A delivery preset: its target and threshold together, told once.
    void setTargetAndThreshold (double lufs, double dbtp);

    // Writes now what has not been written yet.
    void flush();
    bool hasUnwrittenChanges() const noexcept { return unwritten; }

    // Told after every change of the target, the threshold or the measuring options (not of the folder).
    std::function<void()> onChanged;

private:
    void timerCallback() override;
    void changed();

    AppSettings values;
    Store store;
    int quietMs;
    bool unwritten = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSettings)
};
