#pragma once

#include "engine/FileMeasurement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

// The selected file's own audio, for the 100 ms under the playhead that the Levels page draws
// over the stereo image. Opening a reader can mean reading through the whole file to count it,
// so it happens on a thread of its own, abandoned as soon as it is no longer wanted; the reader
// is handed to the message thread when it is ready. Reads are 100 ms at a time, on the message
// thread.
class OverlayAudio : private juce::Thread
{
public:
    explicit OverlayAudio (juce::AudioFormatManager&);
    // Waits for an opening under way to end.
    ~OverlayAudio() override;

    // Closes the reader and starts opening `path` (nothing for an empty path). An opening that is
    // still under way for an earlier path is abandoned.
    void open (const juce::String& path);
    void close();

    // A reader is open (message thread).
    bool isOpen() const noexcept { return reader != nullptr; }

    // Called on the message thread when a reader has been opened.
    std::function<void()> onOpened;

    // The 100 ms of `record`'s file from `seconds` on: round(sampleRate × 0.1) samples, at least
    // one, fewer at the end of the file. For a mono file both pointers show the one channel.
    // Empty (count 0) when no reader is open, the record was not measured, the moment lies
    // outside the file or the read fails. The samples stay valid until the next read.
    struct Block
    {
        const float* left = nullptr;
        const float* right = nullptr;
        int count = 0;
    };
    Block readAt (double seconds, const FileMeasurement& record);

private:
    void run() override;
    void takeOpened (int generation);

    juce::AudioFormatManager& formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> buffer { 2, 0 };

    // Shared with the opening thread, under `lock`; the generation is also read while opening.
    juce::CriticalSection lock;
    juce::String wantedPath;
    std::atomic<int> wantedGeneration { 0 };
    std::unique_ptr<juce::AudioFormatReader> opened;
    int openedGeneration = -1;
    juce::WaitableEvent wanted;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OverlayAudio)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayAudio)
};
