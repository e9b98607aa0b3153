#pragma once

#include <juce_core/juce_core.h>

// A file input stream that notices when a reader asks for bytes the file does not hold.
// The framework's readers fill such gaps with zeros and report success, so a file cut off
// in its audio data would otherwise be measured as if it ended in silence.
class WatchedFileInputStream : public juce::FileInputStream
{
public:
    explicit WatchedFileInputStream (const juce::File& file) : juce::FileInputStream (file) {}

    int read (void* destBuffer, int maxBytesToRead) override;
    bool isExhausted() override;
    bool setPosition (juce::int64 newPosition) override;

    // Forgets the short reads seen so far (the header parsing may probe past the end legitimately).
    void startWatching() noexcept;

    // A read returned fewer bytes than asked for since startWatching().
    bool sawShortRead() const noexcept { return shortRead; }
    // A reader asked for more data at the end of the file and has not gone back since: a decoder in
    // that state has nothing left to decode, even when it found the end while opening the file.
    bool sawEndReached() const noexcept { return endReached; }

private:
    bool shortRead = false, endReached = false;
};
