#include "panel/OverlayAudio.h"

#include "engine/OpenedAudioFile.h"

#include <cmath>

OverlayAudio::OverlayAudio (juce::AudioFormatManager& formatManager)
    : juce::Thread ("Tonnika Offline playhead audio"), formats (formatManager)
{
}

OverlayAudio::~OverlayAudio()
{
    signalThreadShouldExit();
    wanted.signal();
    waitForThreadToExit (-1);
}

void OverlayAudio::open (const juce::String& path)
{
    close();
    if (path.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);
        wantedPath = path;
    }
    wanted.signal();
    if (! isThreadRunning())
        startThread();
}

void OverlayAudio::close()
{
    reader.reset();
    const juce::ScopedLock sl (lock);
    // Whatever is being opened now is no longer wanted.
    ++wantedGeneration;
    wantedPath.clear();
    opened.reset();
}

void OverlayAudio::run()
{
    while (! threadShouldExit())
    {
        wanted.wait (-1);

        juce::String path;
        int generation = 0;
        {
            const juce::ScopedLock sl (lock);
            path = wantedPath;
            generation = wantedGeneration;
        }
        if (threadShouldExit())
            return;
        if (path.isEmpty())
            continue;

        // A long opening (a file counted sample by sample) is abandoned as soon as another file is
        // wanted or this object goes.
        auto fresh = OpenedAudioFile::open (juce::File (path), formats, [this, generation] (double)
        {
            return ! threadShouldExit() && generation == wantedGeneration.load();
        }).releaseReader();

        {
            const juce::ScopedLock sl (lock);
            if (generation != wantedGeneration || fresh == nullptr)
                continue;   // abandoned meanwhile, or not readable (the file may have gone)
            wantedPath.clear();
            opened = std::move (fresh);
            openedGeneration = generation;
        }

        juce::MessageManager::callAsync ([weak = juce::WeakReference<OverlayAudio> (this), generation]
        {
            if (auto* self = weak.get())
                self->takeOpened (generation);
        });
    }
}

void OverlayAudio::takeOpened (int generation)
{
    {
        const juce::ScopedLock sl (lock);
        if (opened == nullptr || openedGeneration != generation || generation != wantedGeneration)
            return;
        reader = std::move (opened);
    }
    if (onOpened != nullptr)
        onOpened();
}

OverlayAudio::Block OverlayAudio::readAt (double seconds, const FileMeasurement& record)
{
    if (reader == nullptr || ! record.measured || record.sampleRate <= 0.0)
        return {};

    const auto start = (juce::int64) (seconds * record.sampleRate);
    if (start < 0 || start >= record.lengthInSamples)
        return {};

    const auto wantedCount = juce::jmax ((juce::int64) 1, (juce::int64) std::llround (record.sampleRate * 0.1));
    const auto count = (int) juce::jmin (wantedCount, record.lengthInSamples - start);
    if (buffer.getNumSamples() != count)
        buffer.setSize (2, count, false, true);   // cleared when it changes size

    const auto stereo = record.channelsMeasured > 1;
    if (! reader->read (&buffer, 0, count, start, true, stereo))
        return {};

    const auto* left = buffer.getReadPointer (0);
    return { left, stereo ? buffer.getReadPointer (1) : left, count };
}
