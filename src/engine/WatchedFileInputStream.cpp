/*
 * Passes every call through to the file stream and records two flags: a read that came back short
 * since startWatching(), and an end of file that no backward seek has cleared since.
 */
#include "engine/WatchedFileInputStream.h"

int WatchedFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const auto got = juce::FileInputStream::read (destBuffer, maxBytesToRead);
    // A request for zero bytes is never short; a read that yields nothing at all also marks the
    // end.
    if (maxBytesToRead > 0 && got < maxBytesToRead)
    {
        shortRead = true;
        if (got <= 0)
            endReached = true;
    }
    return got;
}

bool WatchedFileInputStream::isExhausted()
{
    const auto exhausted = juce::FileInputStream::isExhausted();
    if (exhausted)
        endReached = true;
    return exhausted;
}

bool WatchedFileInputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < getPosition())
        endReached = false;   // a reader that rewinds (to count the samples first, say) starts over
    return juce::FileInputStream::setPosition (newPosition);
}

void WatchedFileInputStream::startWatching() noexcept
{
    shortRead = false;
}
