#pragma once

#include "engine/MeasureFileOptions.h"
#include "measure/MeasureResult.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Measures a list of files on a few threads and hands the results over on the calling thread in
// the order of the list. Memory stays bounded whatever the order of slow and fast files: a worker
// starts a file only while fewer than `window` files are started and not yet handed over (the one
// being handed over included), so a long file at the head of the list holds up the start of new
// ones rather than piling up their results.
class MeasureBatch
{
public:
    // Measures item `index` on worker `worker` (0 to jobs - 1), reporting its progress (0 to 1).
    using Work = std::function<MeasureResult (size_t index, int worker, const std::function<void (double)>& progress)>;
    using HandOver = std::function<void (MeasureResult&& result, size_t index)>;

    MeasureBatch (size_t items, int jobs, size_t window);

    // Runs every item and returns once each has been handed over and the workers have ended.
    // `waiting`, if set, is called on the calling thread about every `waitingIntervalMs` while it
    // waits for the next result (for a progress line).
    void run (const Work& work, const HandOver& handOver, const std::function<void()>& waiting = {},
              int waitingIntervalMs = 200);

    // The fraction of all items done, counting the parts of those in progress. Any thread.
    double progress() const noexcept;

    // The largest number of items that were started and not yet handed over at one time.
    size_t mostInFlight() const noexcept { return mostOutstanding; }

    static size_t defaultWindow (int jobs) noexcept { return (size_t) std::max (4, 2 * jobs); }

    // The work of measuring `paths[index]` with the driver, each worker through a format manager of
    // its own: overs are logged against `threshold`, `keep` says what the result keeps, and `options`
    // how each file is taken. The paths must outlive the work.
    // `seen`, if set, is shown each finished record on its worker before the result is made from it.
    using RecordSeen = std::function<void (const FileMeasurement& record, size_t index)>;
    static Work measuring (const std::vector<juce::String>& paths, int jobs, double threshold, MeasureResult::Keep keep,
                           const MeasureFileOptions& options = {}, RecordSeen seen = {});

private:
    void workOn (const Work& work, int worker);

    const size_t items;
    const int jobs;
    const size_t window;

    mutable std::mutex lock;
    std::condition_variable resultReady, slotFree;
    std::vector<std::optional<MeasureResult>> slots;   // item i waits in slot i % window
    size_t nextToStart = 0, nextToHandOver = 0, mostOutstanding = 0;

    size_t finished = 0;
    std::unique_ptr<std::atomic<double>[]> workerProgress;   // each worker's current item, 0 to 1
};
