#include "panel/OverlayAudio.h"

#include "engine/AudioFormats.h"
#include "engine/MeterRules.h"
#include "engine/OpenedAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

// Shared by the message thread and the reader thread; everything in it is under `lock` except the
// generation and `closing`, which the opening observer also reads while it counts.
struct OverlayAudio::State
{
    std::mutex lock;
    std::condition_variable wake, idle;

    juce::String wantedPath;         // the file asked for last; empty for none
    bool openPending = false;        // the reader has yet to start opening it
    bool opening = false;
    std::atomic<bool> closing { false };
    bool readerRunning = false;
    std::atomic<int> generation { 0 };   // moves on with every open and close

    // The open file, when it is the one asked for last.
    bool isOpen = false;
    juce::String openPath;
    double rate = 0.0;
    juce::int64 length = 0;

    // Where the marker is and how fast it goes.
    juce::int64 wantedSample = 0;
    double speed = 0.0;

    // The prepared samples [ringStart, ringEnd), sample k at k % capacity of each channel.
    std::vector<float> ring[2];
    juce::int64 ringStart = 0, ringEnd = 0;
    juce::int64 stalledAt = -1;      // a read failed here: nothing more is read until the marker moves

    juce::WeakReference<OverlayAudio> owner;

    juce::int64 capacity() const noexcept { return (juce::int64) ring[0].size(); }

    void emptyRing (juce::int64 from) noexcept
    {
        ringStart = ringEnd = from;
        stalledAt = -1;
    }

    // Makes room for `samples`, keeping what is prepared (so starting to play does not blank the
    // scope for a moment).
    void grow (juce::int64 samples)
    {
        const auto oldCapacity = capacity();
        for (auto& channel : ring)
        {
            std::vector<float> larger ((size_t) samples, 0.0f);
            for (auto k = ringStart; k < ringEnd; ++k)
                larger[(size_t) (k % samples)] = channel[(size_t) (k % oldCapacity)];
            channel.swap (larger);
        }
    }
};

namespace
{
    std::atomic<int> liveReaders { 0 };

    constexpr double chunkSeconds = 0.25;      // read per step, outside the lock
    constexpr double minimumAheadSeconds = 0.5; // kept ready even for a stopped marker

    juce::int64 aheadSamples (const OverlayAudio::State& s) noexcept
    {
        const auto seconds = std::max (minimumAheadSeconds, s.speed * OverlayAudio::aheadSeconds);
        return (juce::int64) std::ceil (seconds * s.rate) + meterrules::blockLength (s.rate);
    }

    void announceOpened (const std::shared_ptr<OverlayAudio::State>& s, int generation)
    {
        juce::MessageManager::callAsync ([owner = s->owner, s, generation]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;
            {
                const std::lock_guard<std::mutex> hold (s->lock);
                if (generation != s->generation)
                    return;
            }
            if (self->onOpened != nullptr)
                self->onOpened();
        });
    }

    void readAhead (std::shared_ptr<OverlayAudio::State> s)
    {
        juce::Thread::setCurrentThreadName ("Tonnika Offline playhead audio");

        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioBuffer<float> chunk;

        std::unique_lock<std::mutex> hold (s->lock);
        while (! s->closing)
        {
            if (s->openPending)
            {
                s->openPending = false;
                s->opening = true;
                const auto path = s->wantedPath;
                const int generation = s->generation;
                reader.reset();
                hold.unlock();

                // A long opening (a file counted sample by sample) is abandoned as soon as another
                // file is wanted or the owner goes.
                auto fresh = OpenedAudioFile::open (juce::File (path), formats, [&s, generation] (double)
                {
                    return ! s->closing && generation == s->generation;
                }).releaseReader();

                hold.lock();
                if (generation != s->generation)
                    continue;   // no longer wanted; whatever is wanted now is pending
                s->opening = false;
                if (fresh == nullptr || fresh->numChannels < 1)
                {
                    announceOpened (s, generation);   // not readable (the file may have gone): nothing to show
                    continue;
                }

                reader = std::move (fresh);
                s->isOpen = true;
                s->openPath = path;
                s->rate = reader->sampleRate;
                s->length = reader->lengthInSamples;
                s->emptyRing (s->wantedSample);
                announceOpened (s, generation);
                continue;
            }

            if (reader != nullptr && s->isOpen && s->rate > 0.0)
            {
                const auto wanted = juce::jlimit ((juce::int64) 0, s->length, s->wantedSample);
                const auto ahead = aheadSamples (*s);
                const auto chunkLength = (juce::int64) std::ceil (chunkSeconds * s->rate);
                if (s->capacity() < ahead + chunkLength)
                    s->grow (ahead + chunkLength);   // a faster marker reads further ahead
                if (wanted < s->ringStart || wanted > s->ringEnd)
                    s->emptyRing (wanted);      // a seek: start again from the marker
                s->ringStart = wanted;          // what lies behind the marker is never shown again

                const auto target = std::min (s->length, wanted + ahead);
                if (s->ringEnd < target && s->ringEnd != s->stalledAt)
                {
                    const auto from = s->ringEnd;
                    const auto n = (int) std::min ({ chunkLength, target - from, s->capacity() - (from - s->ringStart) });
                    const int generation = s->generation;
                    const auto stereo = reader->numChannels > 1;
                    hold.unlock();

                    if (chunk.getNumSamples() < n)
                        chunk.setSize (2, n, false, false, true);
                    const auto ok = reader->read (&chunk, 0, n, from, true, stereo);

                    hold.lock();
                    if (generation != s->generation || from != s->ringEnd)
                        continue;   // another file, or the marker jumped meanwhile
                    if (! ok)
                    {
                        s->stalledAt = from;
                        continue;
                    }
                    const auto cap = s->capacity();
                    for (int c = 0; c < 2; ++c)
                    {
                        const auto* source = chunk.getReadPointer (stereo ? c : 0);
                        auto* ring = s->ring[c].data();
                        for (int i = 0; i < n; ++i)
                            ring[(from + i) % cap] = source[i];
                    }
                    s->ringEnd = from + n;
                    continue;
                }
            }

            s->wake.wait (hold);
        }

        s->readerRunning = false;
        s->idle.notify_all();
        hold.unlock();
        --liveReaders;
    }
}

int OverlayAudio::readersRunning() noexcept
{
    return liveReaders;
}

OverlayAudio::OverlayAudio() : state (std::make_shared<State>())
{
    state->owner = this;
}

OverlayAudio::~OverlayAudio()
{
    std::unique_lock<std::mutex> hold (state->lock);
    state->closing = true;
    ++state->generation;
    state->wake.notify_all();
    state->idle.wait_for (hold, std::chrono::milliseconds (shutdownWaitMs), [this] { return ! state->readerRunning; });
}

void OverlayAudio::open (const juce::String& path)
{
    close();
    if (path.isEmpty())
        return;

    {
        const std::lock_guard<std::mutex> hold (state->lock);
        state->wantedPath = path;
        state->openPending = true;
        state->opening = true;
        if (! state->readerRunning)
        {
            try
            {
                ++liveReaders;
                std::thread (readAhead, state).detach();
                state->readerRunning = true;
            }
            catch (const std::system_error&)
            {
                --liveReaders;
                state->openPending = state->opening = false;   // no overlay, the rest works
            }
        }
    }
    state->wake.notify_all();
}

void OverlayAudio::close()
{
    const std::lock_guard<std::mutex> hold (state->lock);
    // Whatever is being opened or read now is no longer wanted.
    ++state->generation;
    state->wantedPath.clear();
    state->openPending = state->opening = state->isOpen = false;
    state->openPath.clear();
    state->wantedSample = 0;
    state->speed = 0.0;
    state->emptyRing (0);
}

bool OverlayAudio::isOpen() const noexcept
{
    const std::lock_guard<std::mutex> hold (state->lock);
    return state->isOpen;
}

bool OverlayAudio::isOpening() const noexcept
{
    const std::lock_guard<std::mutex> hold (state->lock);
    return state->opening;
}

void OverlayAudio::follow (double seconds, double speed)
{
    {
        const std::lock_guard<std::mutex> hold (state->lock);
        const auto sample = state->rate > 0.0 ? (juce::int64) (seconds * state->rate) : 0;
        if (sample == state->wantedSample && speed == state->speed)
            return;
        state->wantedSample = std::max ((juce::int64) 0, sample);
        state->speed = std::max (0.0, speed);
    }
    state->wake.notify_all();
}

OverlayAudio::Block OverlayAudio::readAt (double seconds, const FileMeasurement& record)
{
    if (! record.measured || record.sampleRate <= 0.0)
        return {};

    const auto start = (juce::int64) (seconds * record.sampleRate);
    if (start < 0 || start >= record.lengthInSamples)
        return {};
    const auto count = (int) std::min (meterrules::blockLength (record.sampleRate), record.lengthInSamples - start);

    {
        const std::lock_guard<std::mutex> hold (state->lock);
        const auto& s = *state;
        if (! s.isOpen || s.openPath != record.path || start < s.ringStart || start + count > s.ringEnd)
            return {};

        left.resize ((size_t) count);
        right.resize ((size_t) count);
        const auto cap = s.capacity();
        for (int i = 0; i < count; ++i)
        {
            const auto k = (size_t) ((start + i) % cap);
            left[(size_t) i] = s.ring[0][k];
            right[(size_t) i] = s.ring[1][k];
        }
    }
    const auto stereo = record.channelsMeasured > 1;
    return { left.data(), stereo ? right.data() : left.data(), count };
}
