#pragma once

#include "engine/MeasureFileOptions.h"
#include "engine/DeliveryPresets.h"

#include <optional>
#include <vector>

// tonnika-measure's command line: what to measure and how to report it.
struct MeasureOptions
{
    enum class Output { table, json, csv, jsonl };

    Output output = Output::table;
    bool histories = false;       // JSON with the five histories and the over log
    bool album = false;           // one more result for all the files as one programme
    bool albumByFolder = false;   // one more result for the files of each folder
    bool check = false;           // the verdicts decide the exit status
    bool help = false, version = false, listPresets = false, schema = false;
    std::optional<double> target, threshold;
    const deliverypresets::Preset* preset = nullptr;
    int jobs = 0;                 // 0: one per processor
    std::optional<juce::String> plotFolder;       // a loudness picture of each measured file goes there
    int plotWidth = 1600, plotHeight = 600;
    // --channels, --dual-mono, --true-peak. Unlike the window, a file of more than two channels is
    // measured whole unless --channels first-two asks for the window's figures.
    MeasureFileOptions measuring { MeasureFileOptions::Channels::all };
    std::vector<juce::String> inputs;
    // More inputs, read from a file or standard input ("-") after the command line's: one per line,
    // or ended by NUL bytes with -0.
    std::optional<juce::String> filesFrom;
    bool nulSeparated = false;
    // Earlier runs' JSON Lines: the files they hold a result for are not measured again.
    std::vector<juce::String> skipDone;

    // An explicit --target or --threshold wins over the preset's, the preset over the defaults.
    double targetInForce() const;
    double thresholdInForce() const;

    // The table shows the verdicts once a target has been chosen or asked to be checked.
    bool showsVerdict() const { return check || preset != nullptr || target.has_value(); }

    // Reads the arguments (argv[0] is the program). Returns what is wrong with them, or an empty
    // string when they are usable.
    static juce::String parse (int argc, const char* const* argv, MeasureOptions& options);

    static juce::String usageLine();
    static juce::String helpText();
};
