/*
 * Keeps the persisted settings in memory and defers writing them. Each setter updates `values`,
 * marks them unwritten and restarts the timer. The timer, an explicit flush or the destructor then
 * hands the current values to `store` once. A burst of changes therefore costs one write.
 */
#include "settings/MeterSettings.h"

// Loads from the file, giving the defaults on any problem, and delegates to the other constructor.
// The store lambda captures the file by value, so it stays valid after the caller's argument is
// gone.
MeterSettings::MeterSettings (const juce::File& file, int quiet)
    : MeterSettings (AppSettings::load (file),
                     // A failed write is silent: the values stay in memory and the next change tries again.
                     [file] (const AppSettings& s) { s.save (file); },
                     quiet)
{
}

// A negative quiet time becomes 0. A loaded threshold outside the shared limits is clamped here,
// before any getter can return it.
MeterSettings::MeterSettings (const AppSettings& initial, Store storeToUse, int quiet)
    : values (initial), store (std::move (storeToUse)), quietMs (juce::jmax (0, quiet))
{
    values.threshold = meterrules::clampThreshold (values.threshold);
}

MeterSettings::~MeterSettings()
{
    flush();
}

void MeterSettings::setTarget (double lufs)
{
    // A NaN or infinite target leaves the previous target in place.
    if (std::isfinite (lufs))
        values.target = lufs;
    changed();
    if (onChanged != nullptr)
        onChanged();
}

void MeterSettings::setThreshold (double dbtp)
{
    values.threshold = meterrules::clampThreshold (dbtp);
    changed();
    if (onChanged != nullptr)
        onChanged();
}

void MeterSettings::setMeasuring (const MeasureFileOptions& options)
{
    values.measuring = options;
    changed();
    if (onChanged != nullptr)
        onChanged();
}

void MeterSettings::setTargetAndThreshold (double lufs, double dbtp)
{
    if (std::isfinite (lufs))
        values.target = lufs;
    values.threshold = meterrules::clampThreshold (dbtp);
    changed();
    if (onChanged != nullptr)
        onChanged();
}

void MeterSettings::setLastFolder (const juce::String& folder)
{
    values.lastFolder = folder;
    changed();
}

void MeterSettings::changed()
{
    unwritten = true;
    // Every change moves the write further on, so a drag is written once it has come to rest.
    startTimer (juce::jmax (1, quietMs));
}

void MeterSettings::timerCallback()
{
    flush();
}

void MeterSettings::flush()
{
    // The timer is stopped first so that an early flush leaves no second write pending. The flag
    // is cleared before store runs, so a change made during the store marks the values unwritten
    // again.
    stopTimer();
    if (! unwritten)
        return;
    unwritten = false;
    if (store != nullptr)
        store (values);
}
