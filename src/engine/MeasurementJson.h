#pragma once

#include "engine/FileMeasurement.h"

// A measurement as a JSON object, for scripts and delivery pipelines: every scalar field of the
// record under its own name, numbers at full precision (non-finite numbers as null), and on request
// the five histories and the over log (as [seconds, dBTP] pairs).
juce::String measurementToJson (const FileMeasurement& record, bool withHistories);

// A string as a JSON string literal, quotes included; UTF-8 is kept as it is.
juce::String jsonQuoted (const juce::String& text);
