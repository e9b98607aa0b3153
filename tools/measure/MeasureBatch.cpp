/*
 * Runs items on a bounded set of worker threads and hands their results over on the calling thread
 * in index order. Workers claim the next index under the lock, waiting while window items are
 * outstanding, and leave each result in slot index % window. run takes slot i, hands it over, then
 * moves nextToHandOver on to let another item start. One lock guards the counters, the slots and
 * the finished count, while each worker's partial progress is an atomic that progress() reads.
 */
#include "measure/MeasureBatch.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"

#include <algorithm>
#include <chrono>
#include <thread>

MeasureBatch::MeasureBatch (size_t itemCount, int jobCount, size_t windowSize)
    : items (itemCount),
      jobs (std::max (1, jobCount)),
      window (std::max<size_t> (1, windowSize)),
      slots (window),
      workerProgress (new std::atomic<double>[(size_t) jobs])
{
    // The atomics in a new[] array start without a set value, so each is set to zero before any
    // thread reads it.
    for (int j = 0; j < jobs; ++j)
        workerProgress[(size_t) j] = 0.0;
}

void MeasureBatch::run (const Work& work, const HandOver& handOver, const std::function<void()>& waiting,
                        int waitingIntervalMs)
{
    std::vector<std::thread> workers;
    // There are never more threads than items; with no items no worker starts and the loop below
    // does nothing.
    const auto threads = (int) std::min<size_t> (items, (size_t) jobs);
    for (int j = 0; j < threads; ++j)
        workers.emplace_back ([this, &work, j] { workOn (work, j); });

    for (size_t i = 0; i < items; ++i)
    {
        std::unique_lock<std::mutex> guard (lock);
        auto& slot = slots[i % window];
        // The loop guards against spurious wake-ups and results for other slots; waiting runs with
        // the lock released because it may call progress(), which takes the same lock.
        while (! slot.has_value())
        {
            if (waiting)
            {
                guard.unlock();
                waiting();
                guard.lock();
            }
            if (! slot.has_value())
                resultReady.wait_for (guard, std::chrono::milliseconds (waitingIntervalMs));
        }
        auto result = std::move (*slot);
        slot.reset();
        guard.unlock();

        // The result counts against the window until it has been handed over.
        handOver (std::move (result), i);

        guard.lock();
        // The slot counts as free only after handOver returns: with a window of 4 a worker may
        // start item i + 4, which shares slot i % 4, once item i is handed over.
        nextToHandOver = i + 1;
        guard.unlock();
        slotFree.notify_all();
    }

    for (auto& w : workers)
        w.join();
}

void MeasureBatch::workOn (const Work& work, int worker)
{
    auto& fraction = workerProgress[(size_t) worker];
    for (;;)
    {
        size_t index = 0;
        {
            std::unique_lock<std::mutex> guard (lock);
            // Item index may start only when index < nextToHandOver + window, which means item
            // index - window has already left the slot it will use.
            slotFree.wait (guard, [this] { return nextToStart >= items || nextToStart < nextToHandOver + window; });
            if (nextToStart >= items)
                return;
            index = nextToStart++;
            // The difference is the number of items started and not yet handed over, counting the
            // one being handed over.
            mostOutstanding = std::max (mostOutstanding, nextToStart - nextToHandOver);
        }

        fraction.store (0.0, std::memory_order_relaxed);
        auto result = work (index, worker, [&fraction] (double f) { fraction.store (f, std::memory_order_relaxed); });

        {
            // Clearing the fraction and counting the item as finished in one locked step keeps
            // progress() from seeing it both whole and in part.
            std::lock_guard<std::mutex> guard (lock);
            fraction.store (0.0, std::memory_order_relaxed);
            ++finished;
            slots[index % window].emplace (std::move (result));
        }
        // Only the calling thread waits on resultReady, so waking one waiter is enough.
        resultReady.notify_one();
    }
}

double MeasureBatch::progress() const noexcept
{
    if (items == 0)
        return 1.0;
    // Under the lock a finished item never counts both whole and in part, so the figure only rises.
    std::lock_guard<std::mutex> guard (lock);
    double done = (double) finished;
    for (int j = 0; j < jobs; ++j)
        done += workerProgress[(size_t) j].load (std::memory_order_relaxed);
    // The sum is capped at 1 as a bound on the returned fraction.
    return std::min (1.0, done / (double) items);
}

MeasureBatch::Work MeasureBatch::measuring (const std::vector<juce::String>& paths, int jobCount, double threshold,
                                            MeasureResult::Keep keep, const MeasureFileOptions& options, RecordSeen seen)
{
    // Each worker gets its own format manager, shared by every copy of the returned function and
    // picked by the worker index, so no two threads use the same one.
    auto formats = std::make_shared<std::vector<std::unique_ptr<juce::AudioFormatManager>>>();
    for (int j = 0; j < std::max (1, jobCount); ++j)
    {
        formats->push_back (std::make_unique<juce::AudioFormatManager>());
        registerAudioFormats (*formats->back());
    }

    // paths is held by reference, which is why it must outlive the work; the threshold, keep,
    // options and seen are copied into the function.
    return [formats, &paths, threshold, keep, options, seen] (size_t index, int worker, const std::function<void (double)>& progress) {
        ChannelFigures figures;
        // The driver's fractions go straight to the worker's progress atomic, and the per-channel
        // figures are filled in alongside the record.
        auto record = measureFileWithOptions (paths[index], *(*formats)[(size_t) worker], threshold, [&progress] (double f) {
            progress (f);
            return true;
        }, options, &figures);
        if (seen)
            seen (record, index);
        return MeasureResult::fromRecord (std::move (record), keep, std::move (figures));
    };
}
