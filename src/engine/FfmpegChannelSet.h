#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

struct AVChannelLayout;

// The framework's channel set for a channel layout FFmpeg reports. The framework keeps a set's
// channels in the order of its own channel types, so a layout is taken over only when its channels
// come in that order (every common one does); otherwise, and for positions the framework has no
// type for, every channel is discrete: placed nowhere.
juce::AudioChannelSet ffmpegChannelSet (const AVChannelLayout& layout);
