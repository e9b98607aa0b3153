#pragma once

#include <juce_core/juce_core.h>

// The name plate's serial number: four groups of four upper-case hex digits joined with "-".
// Decorative only; nothing stores or reads it.
juce::String makeSerialNumber (juce::Random& random);
