#include "panel/MeasuringQueue.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterRules.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

// Shared by the queue and every worker. A worker keeps it alive for as long as it runs, so one
// abandoned at exit never reaches freed memory.
struct MeasuringQueue::State
{
    explicit State (int workers) : progress (new std::atomic<double>[(size_t) workers]) {}

    struct Job
    {
        juce::String path;
        juce::int64 sequence;
        juce::int64 rowId;   // the row it measures again; -1 for a new row
    };

    struct Finished
    {
        SharedMeasurement record;
        juce::int64 rowId;
    };

    std::mutex lock;
    std::condition_variable wake, idle;

    // Under `lock`.
    std::deque<Job> waiting;
    std::map<juce::int64, Finished> finished;            // waiting for their turn, by sequence
    std::set<juce::int64> handedOverEarly;               // rows measured again, handed over before their turn
    juce::int64 nextSequence = 0, nextToHandOver = 0;
    int busy = 0, running = 0;
    int finishedCount = 0, queuedTotal = 0;
    double threshold = meterrules::defaultThreshold;
    MeasureFileOptions options = AppSettings::defaultMeasuring();
    Measurer measurer;
    std::function<void()> notify;                        // empty once the queue has gone

    // Read by the workers while they measure, without the lock.
    std::atomic<int> generation { 0 };                   // CLEAR ALL moves it on: older work is dropped
    std::atomic<bool> closing { false };
    std::unique_ptr<std::atomic<double>[]> progress;     // each worker's file in progress, 0 to 1
};

namespace
{
    FileMeasurement measureWithFigures (const juce::String& path, juce::AudioFormatManager& formats, double threshold,
                                        const MeasureFileOptions& options, const std::function<bool (double)>& progress)
    {
        // The figures are asked for so that every record says how its channels were taken.
        ChannelFigures figures;
        return measureFileWithOptions (path, formats, threshold, progress, options, &figures);
    }

    void work (std::shared_ptr<MeasuringQueue::State> s, int index)
    {
        juce::Thread::setCurrentThreadName ("Tonnika Offline analysis");

        // A format manager of its own: readers are made for one thread at a time.
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);

        std::unique_lock<std::mutex> hold (s->lock);
        for (;;)
        {
            s->wake.wait (hold, [&] { return s->closing || ! s->waiting.empty(); });
            if (s->closing)
                break;

            const auto job = s->waiting.front();
            s->waiting.pop_front();
            const auto generation = s->generation.load();
            const auto threshold = s->threshold;
            const auto options = s->options;
            const auto measurer = s->measurer;
            ++s->busy;
            auto& progress = s->progress[(size_t) index];
            progress = 0.0;
            hold.unlock();

            // Every step of a measurement asks this, so a cancel is noticed within a block of audio.
            const auto goOn = [&] (double fraction)
            {
                progress = fraction;
                return ! s->closing && s->generation == generation;
            };
            auto record = std::make_shared<const FileMeasurement> (measurer (job.path, formats, threshold, options, goOn));

            hold.lock();
            --s->busy;
            progress = 0.0;
            if (s->closing || s->generation != generation)
                continue;   // cancelled: it never becomes a row

            s->finished.emplace (job.sequence, MeasuringQueue::State::Finished { std::move (record), job.rowId });
            ++s->finishedCount;
            if (s->notify != nullptr)
                s->notify();
        }

        --s->running;
        s->idle.notify_all();
    }
}

MeasuringQueue::Measurer MeasuringQueue::windowMeasurer()
{
    return measureWithFigures;
}

int MeasuringQueue::defaultWorkers()
{
    return juce::jlimit (1, 8, juce::SystemStats::getNumCpus());
}

MeasuringQueue::MeasuringQueue (int workers, Measurer measurer)
    : numWorkers (juce::jmax (1, workers)), state (std::make_shared<State> (numWorkers))
{
    for (int i = 0; i < numWorkers; ++i)
        state->progress[(size_t) i] = 0.0;
    state->measurer = measurer != nullptr ? std::move (measurer) : windowMeasurer();
    state->notify = [this] { triggerAsyncUpdate(); };
}

MeasuringQueue::~MeasuringQueue()
{
    std::unique_lock<std::mutex> hold (state->lock);
    state->notify = nullptr;
    state->closing = true;
    state->wake.notify_all();
    // Everything a worker does stops within a block of audio once asked, so this is short; a worker
    // that is somehow still inside a decoder is left to finish on its own rather than killed.
    state->idle.wait_for (hold, std::chrono::milliseconds (shutdownWaitMs), [this] { return state->running == 0; });
    hold.unlock();
    cancelPendingUpdate();
}

void MeasuringQueue::addListener (Listener* l)    { listeners.add (l); }
void MeasuringQueue::removeListener (Listener* l) { listeners.remove (l); }

void MeasuringQueue::setThreshold (double dbtp)
{
    const std::lock_guard<std::mutex> hold (state->lock);
    state->threshold = dbtp;
}

void MeasuringQueue::setOptions (const MeasureFileOptions& options)
{
    const std::lock_guard<std::mutex> hold (state->lock);
    state->options = options;
}

void MeasuringQueue::setMeasurer (Measurer measurer)
{
    const std::lock_guard<std::mutex> hold (state->lock);
    jassert (state->waiting.empty() && state->busy == 0);
    state->measurer = measurer != nullptr ? std::move (measurer) : windowMeasurer();
}

void MeasuringQueue::enqueue (const juce::StringArray& fullPaths)
{
    enqueueJobs (fullPaths, std::vector<juce::int64> ((size_t) fullPaths.size(), -1));
}

void MeasuringQueue::measureAgain (const juce::Array<int>& wanted)
{
    juce::StringArray paths;
    std::vector<juce::int64> ids;
    for (int row = 0; row < size(); ++row)
    {
        if (! wanted.isEmpty() && ! wanted.contains (row))
            continue;
        paths.add (rows[(size_t) row].record->path);
        ids.push_back (rows[(size_t) row].id);
    }
    enqueueJobs (paths, ids);
}

void MeasuringQueue::enqueueJobs (const juce::StringArray& paths, const std::vector<juce::int64>& rowIds)
{
    if (paths.isEmpty())
        return;

    {
        const std::lock_guard<std::mutex> hold (state->lock);
        for (int i = 0; i < paths.size(); ++i)
            state->waiting.push_back ({ paths[i], state->nextSequence++, rowIds[(size_t) i] });
        state->queuedTotal += paths.size();
    }
    state->wake.notify_all();
    startWorkersFor (paths.size());
}

void MeasuringQueue::startWorkersFor (int newPaths)
{
    // Workers stay for the queue's life once started, asleep while there is nothing to measure.
    const std::lock_guard<std::mutex> hold (state->lock);
    const auto wanted = juce::jmin (numWorkers, state->running + newPaths);
    while (state->running < wanted)
    {
        try
        {
            std::thread (work, state, state->running).detach();
            ++state->running;
        }
        catch (const std::system_error&)
        {
            break;   // the workers there are take the paths; with none, they wait for a later LOAD
        }
    }
}

void MeasuringQueue::removeRows (const juce::Array<int>& rowsToRemove)
{
    std::vector<int> sorted;
    for (auto row : rowsToRemove)
        if (row >= 0 && row < size())
            sorted.push_back (row);
    std::sort (sorted.begin(), sorted.end());
    sorted.erase (std::unique (sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return;

    std::vector<SharedMeasurement> leaving;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    {
        leaving.insert (leaving.begin(), rows[(size_t) *it].record);
        rows.erase (rows.begin() + *it);
    }
    listeners.call ([&] (Listener& l) { l.rowsRemoved (leaving); });
}

void MeasuringQueue::clear()
{
    {
        const std::lock_guard<std::mutex> hold (state->lock);
        ++state->generation;
        state->waiting.clear();
        state->finished.clear();
        state->handedOverEarly.clear();
        state->nextToHandOver = state->nextSequence;   // what is in progress now never becomes a row
        state->finishedCount = 0;
        state->queuedTotal = 0;
    }
    cancelPendingUpdate();

    std::vector<SharedMeasurement> leaving;
    for (auto& row : rows)
        leaving.push_back (row.record);
    rows.clear();
    if (! leaving.empty())
        listeners.call ([&] (Listener& l) { l.rowsRemoved (leaving); });
}

void MeasuringQueue::handleAsyncUpdate()
{
    std::vector<State::Finished> ready;
    {
        const std::lock_guard<std::mutex> hold (state->lock);
        // A row measured again already has its place: its new record needs no turn.
        for (auto it = state->finished.begin(); it != state->finished.end();)
        {
            if (it->second.rowId < 0)
            {
                ++it;
                continue;
            }
            ready.push_back (std::move (it->second));
            state->handedOverEarly.insert (it->first);
            it = state->finished.erase (it);
        }
        for (;;)
        {
            if (state->handedOverEarly.erase (state->nextToHandOver) > 0)
            {
                ++state->nextToHandOver;
                continue;
            }
            const auto it = state->finished.find (state->nextToHandOver);
            if (it == state->finished.end())
                break;
            ready.push_back (std::move (it->second));
            state->finished.erase (it);
            ++state->nextToHandOver;
        }
    }
    bool added = false;
    for (auto& done : ready)
    {
        if (done.rowId < 0)
        {
            rows.push_back ({ std::move (done.record), nextRowId++ });
            added = true;
            continue;
        }

        // A row measured again: replaced where it stands, unless it has gone meanwhile or the file
        // can no longer be read, when the figures it has are worth more than an error.
        const auto row = std::find_if (rows.begin(), rows.end(), [&] (const Row& r) { return r.id == done.rowId; });
        if (row == rows.end() || (row->record->measured && ! done.record->measured))
            continue;

        if (added)
            listeners.call ([] (Listener& l) { l.rowsAdded(); });
        added = false;
        auto previous = std::exchange (row->record, std::move (done.record));
        const auto index = (int) (row - rows.begin());
        listeners.call ([&] (Listener& l) { l.rowReplaced (index, previous); });
    }
    if (added)
        listeners.call ([] (Listener& l) { l.rowsAdded(); });
}

//==============================================================================
SharedMeasurement MeasuringQueue::get (int row) const
{
    return row >= 0 && row < size() ? rows[(size_t) row].record : SharedMeasurement();
}

std::vector<SharedMeasurement> MeasuringQueue::collect (const juce::Array<int>& wanted) const
{
    if (wanted.isEmpty())
    {
        std::vector<SharedMeasurement> all;
        for (auto& row : rows)
            all.push_back (row.record);
        return all;
    }

    std::vector<int> sorted (wanted.begin(), wanted.end());
    std::sort (sorted.begin(), sorted.end());
    sorted.erase (std::unique (sorted.begin(), sorted.end()), sorted.end());

    std::vector<SharedMeasurement> found;
    for (auto row : sorted)
        if (row >= 0 && row < size())
            found.push_back (rows[(size_t) row].record);
    return found;
}

bool MeasuringQueue::isMeasuring() const
{
    const std::lock_guard<std::mutex> hold (state->lock);
    // Every file queued since the last clear becomes a row in turn; until the last has, work is left.
    return state->nextToHandOver < state->nextSequence;
}

int MeasuringQueue::getFinishedCount() const
{
    const std::lock_guard<std::mutex> hold (state->lock);
    return state->finishedCount;
}

int MeasuringQueue::getQueuedTotal() const
{
    const std::lock_guard<std::mutex> hold (state->lock);
    return state->queuedTotal;
}

double MeasuringQueue::getOverallProgress() const
{
    const std::lock_guard<std::mutex> hold (state->lock);
    if (state->queuedTotal <= 0)
        return 0.0;

    double done = state->finishedCount;
    for (int i = 0; i < numWorkers; ++i)
        done += state->progress[(size_t) i];
    return juce::jlimit (0.0, 1.0, done / state->queuedTotal);
}

int MeasuringQueue::getRunningWorkers() const
{
    const std::lock_guard<std::mutex> hold (state->lock);
    return state->running;
}
