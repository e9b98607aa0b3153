#pragma once

#include "engine/FileMeasurement.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The selected file's own audio, for the 100 ms under the playhead that the Levels page draws
// over the stereo image.
//
// A thread of its own opens the file (which can mean reading through all of it to count it, so an
// opening no longer wanted is abandoned at once) and then reads ahead of the marker, at the marker's
// speed, into a ring of prepared samples. The message thread only copies samples that are ready: it
// never opens, seeks or decodes a file, and never waits on the reader. What is not ready yet (just
// after a seek, or while opening) reads as nothing until it is.
//
// The destructor asks the reader to stop and waits at most a moment; a reader still inside a
// decoder then is left to finish on its own: it only touches state it shares with this object,
// which lives until both are done with it.
class OverlayAudio
{
public:
    OverlayAudio();
    ~OverlayAudio();

    // Starts opening `path` (nothing for an empty path), dropping the file open before and any
    // opening still under way. Message thread, like everything here.
    void open (const juce::String& path);
    void close();

    // The reader of the file last asked for is open, or is being opened.
    bool isOpen() const noexcept;
    bool isOpening() const noexcept;

    // Called on the message thread when the opening of the file last asked for has ended, whether
    // it could be opened (isOpen) or not.
    std::function<void()> onOpened;

    // Where the marker stands and how fast it moves (1, 4 or 16; 0 stopped). The reader keeps the
    // audio from there on ready for about `aheadSeconds` of real time.
    void follow (double seconds, double speed);
    static constexpr double aheadSeconds = 1.0;

    // The 100 ms of `record`'s file from `seconds` on: round(sampleRate x 0.1) samples, at least one,
    // fewer at the end of the file. For a mono file both pointers show the one channel. Empty
    // (count 0) when that audio is not ready, the record was not measured or is not the file open,
    // or the moment lies outside the file. The samples stay valid until the next call.
    struct Block
    {
        const float* left = nullptr;
        const float* right = nullptr;
        int count = 0;
    };
    Block readAt (double seconds, const FileMeasurement& record);

    // The longest the destructor waits for the reader thread.
    static constexpr int shutdownWaitMs = 2000;

    // Reader threads of every OverlayAudio that have not ended yet (for tests and diagnostics).
    static int readersRunning() noexcept;

    struct State;

private:
    std::shared_ptr<State> state;
    std::vector<float> left, right;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OverlayAudio)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayAudio)
};
