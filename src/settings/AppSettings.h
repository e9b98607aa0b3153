#pragma once

#include "engine/MeasureFileOptions.h"
#include "engine/MeterRules.h"

#include <juce_core/juce_core.h>

// The settings that persist between runs: the loudness target, the true-peak threshold
// and the folder the user last loaded files from. Stored as a small JSON file in the
// user's application-data folder, read once at start and rewritten whole on every change.
// Loading never fails (anything unusable gives the defaults) and saving is silent; the
// file overloads let tests work in a folder of their own.
struct AppSettings
{
    static constexpr double defaultTarget = meterrules::defaultTarget;          // LUFS
    static constexpr double defaultThreshold = meterrules::defaultThreshold;    // dBTP

    // How the window measures files unless the user chose otherwise: every channel of a wide file
    // with the standard's weights, a mono file as mono, the standard's 4x true peak.
    static MeasureFileOptions defaultMeasuring();

    double target = defaultTarget;
    double threshold = defaultThreshold;
    juce::String lastFolder;
    // Stored as "channels" ("all" or "first-two"), "monoFiles" ("mono" or "dual-mono") and "truePeak"
    // ("4x" or "precise"); a missing or unknown value reads as the default.
    MeasureFileOptions measuring = defaultMeasuring();

    // The settings file under the user's application-data folder. Each call first makes
    // sure its "OrvaneAudio" folder exists (a failure to create it is ignored). Empty when
    // the system gives no application-data folder: nothing is then read or written.
    static juce::File settingsFile();

    // The same, under the given application-data folder.
    static juce::File settingsFile (const juce::File& applicationDataFolder);

    // The maker's "OrvaneAudio" folder under the given application-data folder, where the
    // settings and the first-run marker live; created when it is not an existing folder
    // (a failure is ignored). Empty when the given folder is empty.
    static juce::File makerFolder (const juce::File& applicationDataFolder);

    // Reads settingsFile(), or the given file.
    static AppSettings load();
    static AppSettings load (const juce::File& file);

    // Writes the values to settingsFile(), or to the given file, through a temporary
    // file moved over the old one, so a failed write leaves the old file as it was.
    // Returns whether the file was replaced; the application ignores it.
    bool save() const;
    bool save (const juce::File& file) const;

    // The text form: parsing never fails (unusable text gives the defaults); writing gives
    // the framework's multi-line JSON with CR LF line endings.
    static AppSettings fromJson (const juce::String& text);
    juce::String toJson() const;

    // Larger files are not settings this application wrote; they are treated as unreadable.
    static constexpr juce::int64 maxFileBytes = 1 << 20;
};
