#pragma once

#include <juce_core/juce_core.h>

// Whether an AIFF's marker and comment chunks could hold as many entries as they say. The
// framework's reader takes each count as given and files every entry it "reads" past the chunk as
// metadata: a file of a few hundred bytes that claims 65535 comments costs a second of work (half
// a minute under a sanitizer) and tens of megabytes before any audio is read. Such a file is not
// opened. Reads the chunk headers only; leaves the stream where it was.
bool aiffChunkCountsFit (juce::InputStream& in);
