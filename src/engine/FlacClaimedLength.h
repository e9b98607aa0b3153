#pragma once

#include <juce_core/juce_core.h>

// Whether a FLAC stream's audio could hold as many samples as its stream information claims. The
// framework's reader hands out silence for every sample the decoder could not produce, so a junk
// file of a few hundred bytes that claims an hour at a megahertz reads as an hour of digital silence:
// minutes of work, and a measurement of audio that is not there. Every frame takes at least a few
// bytes for at most 65535 samples, which bounds what the bytes after the metadata can hold. Reads
// the metadata headers only; leaves the stream where it was.
bool flacClaimedLengthFits (juce::InputStream& in);
