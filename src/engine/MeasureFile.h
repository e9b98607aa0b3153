#pragma once

#include "engine/ChannelFigures.h"
#include "engine/FileMeasurement.h"
#include "engine/MeasureFileOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Measures one audio file from its first sample to its last, in blocks of 100 ms.
// `progress` (may be empty) is called after every block with the fraction read;
// returning false stops the measurement with "Cancelled.".
// Never throws: every failure is carried in the record's errorText.
FileMeasurement measureFile (const juce::String& path,
                             juce::AudioFormatManager& formatManager,
                             double truePeakThreshold,
                             const std::function<bool (double)>& progress);

// The same, taken as `options` say (the defaults measure exactly as measureFile does). When `figures`
// is given, it receives the per-channel figures of a file measured to its end.
FileMeasurement measureFileWithOptions (const juce::String& path,
                                        juce::AudioFormatManager& formatManager,
                                        double truePeakThreshold,
                                        const std::function<bool (double)>& progress,
                                        const MeasureFileOptions& options,
                                        ChannelFigures* figures);
