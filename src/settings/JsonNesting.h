#pragma once

#include <juce_core/juce_core.h>

// The deepest nesting of arrays and objects in a JSON text, brackets inside strings (in double or,
// as the framework's parser allows, single quotes) not counted.
// The framework's JSON parser recurses once per level, so text from outside (a settings file, a
// server's answer) is measured with this first: a run of brackets would overflow the stack.
int jsonNestingDepth (const juce::String& text);
