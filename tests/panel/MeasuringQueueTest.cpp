// The measuring queue on its own, with a measurer the test holds file by file: the order of rows,
// the counts, REMOVE and CLEAR ALL while files are measured, and where listeners are told.
#include "panel/MeasuringQueue.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace
{
    using messagepump::pumpUntil;
    constexpr int deadlineMs = 60000;

    // Measures nothing: each file is held until the test finishes it (or the queue calls it off),
    // and its record is the path with a few history entries. Counts how often each file was started
    // and how each ended.
    class HeldFiles
    {
    public:
        MeasuringQueue::Measurer get()
        {
            return [this] (const juce::String& path, juce::AudioFormatManager&, double threshold, const MeasureFileOptions& options,
                           const std::function<bool (double)>& progress)
            {
                std::unique_lock<std::mutex> hold (lock);
                ++started[path];
                thresholds[path] = threshold;
                changed.notify_all();
                FileMeasurement record;
                record.path = record.fileName = path;
                record.options = options;
                while (finishing.count (path) == 0)
                {
                    hold.unlock();
                    const auto goOn = progress (0.5);
                    hold.lock();
                    if (! goOn)
                    {
                        ++cancelled[path];
                        record.errorText = "Cancelled.";
                        return record;
                    }
                    changed.wait_for (hold, std::chrono::milliseconds (2));
                }
                finishing.erase (path);
                ++finished[path];
                record.measured = unreadable.count (path) == 0;
                record.momentaryHistory.add (-20.0f);
                return record;
            };
        }

        void finish (const juce::String& path)
        {
            const std::lock_guard<std::mutex> hold (lock);
            finishing.insert (path);
            changed.notify_all();
        }

        // Waits (running the message loop) until `path` has been started `times` times.
        bool waitStarted (const juce::String& path, int times = 1)
        {
            return pumpUntil ([&] { return count (started, path) >= times; }, deadlineMs);
        }

        int count (const std::map<juce::String, int>& which, const juce::String& path)
        {
            const std::lock_guard<std::mutex> hold (lock);
            const auto it = which.find (path);
            return it == which.end() ? 0 : it->second;
        }

        double thresholdOf (const juce::String& path)
        {
            const std::lock_guard<std::mutex> hold (lock);
            return thresholds[path];
        }

        std::mutex lock;
        std::condition_variable changed;
        std::set<juce::String> finishing, unreadable;
        std::map<juce::String, int> started, finished, cancelled;
        std::map<juce::String, double> thresholds;
    };

    // The records' paths, space-separated.
    juce::String pathsOf (const std::vector<SharedMeasurement>& records)
    {
        juce::StringArray names;
        for (auto& r : records)
            names.add (r->path);
        return names.joinIntoString (" ");
    }

    struct Watcher : MeasuringQueue::Listener
    {
        void rowsAdded() override
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            ++added;
        }
        void rowsRemoved (const std::vector<SharedMeasurement>& leaving) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            removed.add (pathsOf (leaving));
        }
        void rowReplaced (int row, const SharedMeasurement& previous) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            replaced.add (juce::String (row) + ":" + previous->path);
        }
        int added = 0;
        juce::StringArray replaced;
        juce::StringArray removed;
        bool onMessageThread = true;
    };

    juce::String rowsOf (const MeasuringQueue& queue) { return pathsOf (queue.collect ({})); }

    juce::StringArray files (const char* names) { return juce::StringArray::fromTokens (names, " ", {}); }
}

// Rows keep the order the files were queued in, whatever order the workers finish them in: a file
// finished early waits for the ones before it.
TEST (MeasuringQueue, RowsFollowTheQueueNotTheFinishingOrder)
{
    HeldFiles held;
    Watcher watcher;
    MeasuringQueue queue (3, held.get());
    queue.addListener (&watcher);

    queue.enqueue (files ("a b c d"));
    for (auto* f : { "a", "b", "c" })
        ASSERT_TRUE (held.waitStarted (f)) << f;
    EXPECT_EQ (held.count (held.started, "d"), 0);   // three workers, three files at a time
    EXPECT_TRUE (queue.isMeasuring());
    EXPECT_EQ (queue.getQueuedTotal(), 4);

    held.finish ("c");
    ASSERT_TRUE (held.waitStarted ("d"));            // the free worker takes the next file
    held.finish ("b");
    ASSERT_TRUE (pumpUntil ([&] { return queue.getFinishedCount() == 2; }, deadlineMs));
    messagepump::pumpFor (50);
    EXPECT_EQ (queue.size(), 0) << "b and c waited for a";

    held.finish ("a");
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 3; }, deadlineMs));
    EXPECT_EQ (rowsOf (queue), "a b c");
    EXPECT_TRUE (queue.isMeasuring());

    held.finish ("d");
    ASSERT_TRUE (pumpUntil ([&] { return ! queue.isMeasuring(); }, deadlineMs));
    EXPECT_EQ (rowsOf (queue), "a b c d");
    EXPECT_EQ (queue.getFinishedCount(), 4);
    EXPECT_DOUBLE_EQ (queue.getOverallProgress(), 1.0);
    EXPECT_GE (watcher.added, 2);
    EXPECT_TRUE (watcher.onMessageThread);
    queue.removeListener (&watcher);
}

// REMOVE drops rows only: the file being measured goes on, the waiting ones follow, and every file
// is measured exactly once. The counts keep their values.
TEST (MeasuringQueue, RemoveLeavesTheWorkersMeasuring)
{
    HeldFiles held;
    Watcher watcher;
    MeasuringQueue queue (1, held.get());
    queue.addListener (&watcher);

    queue.enqueue (files ("a b c d"));
    for (auto* f : { "a", "b" })
    {
        ASSERT_TRUE (held.waitStarted (f));
        held.finish (f);
    }
    ASSERT_TRUE (held.waitStarted ("c"));
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 2; }, deadlineMs));

    queue.removeRows ({ 0, 0, 7, -1 });
    EXPECT_EQ (rowsOf (queue), "b");
    EXPECT_EQ (watcher.removed, files ("a"));

    held.finish ("c");
    ASSERT_TRUE (held.waitStarted ("d"));
    queue.removeRows ({ 0 });
    held.finish ("d");
    ASSERT_TRUE (pumpUntil ([&] { return ! queue.isMeasuring(); }, deadlineMs));

    EXPECT_EQ (rowsOf (queue), "c d");
    EXPECT_EQ (watcher.removed, files ("a b"));
    for (auto* f : { "a", "b", "c", "d" })
    {
        EXPECT_EQ (held.count (held.started, f), 1) << f;
        EXPECT_EQ (held.count (held.cancelled, f), 0) << f;
    }
    EXPECT_EQ (queue.getFinishedCount(), 4);
    EXPECT_EQ (queue.getQueuedTotal(), 4);
    EXPECT_TRUE (watcher.onMessageThread);
    queue.removeListener (&watcher);
}

// CLEAR ALL calls off every file in progress at once (none becomes a row, none is measured again),
// empties the waiting files and starts the counts again; the workers then take the next LOAD.
TEST (MeasuringQueue, ClearCallsOffEverythingAndTheWorkersGoOn)
{
    HeldFiles held;
    Watcher watcher;
    MeasuringQueue queue (2, held.get());
    queue.addListener (&watcher);

    queue.enqueue (files ("a b c"));
    ASSERT_TRUE (held.waitStarted ("a"));
    held.finish ("a");
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 1; }, deadlineMs));
    ASSERT_TRUE (held.waitStarted ("b"));
    ASSERT_TRUE (held.waitStarted ("c"));

    queue.clear();
    EXPECT_EQ (queue.size(), 0);
    EXPECT_FALSE (queue.isMeasuring());
    EXPECT_EQ (queue.getFinishedCount(), 0);
    EXPECT_EQ (queue.getQueuedTotal(), 0);
    EXPECT_EQ (watcher.removed, files ("a"));
    ASSERT_TRUE (pumpUntil ([&] { return held.count (held.cancelled, "b") == 1 && held.count (held.cancelled, "c") == 1; },
                            deadlineMs));

    queue.enqueue (files ("e"));
    ASSERT_TRUE (held.waitStarted ("e"));
    held.finish ("e");
    ASSERT_TRUE (pumpUntil ([&] { return ! queue.isMeasuring(); }, deadlineMs));
    messagepump::pumpFor (50);
    EXPECT_EQ (rowsOf (queue), "e");
    EXPECT_EQ (queue.getFinishedCount(), 1);
    EXPECT_EQ (queue.getQueuedTotal(), 1);
    EXPECT_EQ (held.count (held.started, "b"), 1);
    EXPECT_EQ (held.count (held.started, "c"), 1);
    queue.removeListener (&watcher);
}

// CLEAR ALL only asks: it returns while a worker is still inside a file that does not listen, and the
// record that worker brings back later is dropped.
TEST (MeasuringQueue, ClearReturnsWhileAWorkerIsStillInsideAFile)
{
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false, released = false;
    const auto isInside = [&] { const std::lock_guard<std::mutex> hold (lock); return inside; };
    MeasuringQueue queue (1, [&] (const juce::String& path, juce::AudioFormatManager&, double, const MeasureFileOptions&,
                                  const std::function<bool (double)>&)
    {
        std::unique_lock<std::mutex> hold (lock);
        inside = true;
        changed.notify_all();
        // Deaf to the cancel; a clear that waited for it would come back only after this cap.
        changed.wait_for (hold, std::chrono::seconds (30), [&] { return released; });
        inside = false;
        FileMeasurement record;
        record.path = record.fileName = path;
        record.measured = true;
        return record;
    });

    queue.enqueue (files ("a"));
    ASSERT_TRUE (pumpUntil (isInside, deadlineMs));
    queue.clear();
    EXPECT_TRUE (isInside()) << "the clear waited for the worker";
    {
        const std::lock_guard<std::mutex> hold (lock);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE (pumpUntil ([&] { return ! isInside(); }, deadlineMs));
    messagepump::pumpFor (50);
    EXPECT_EQ (queue.size(), 0);
    EXPECT_EQ (queue.getFinishedCount(), 0);
}

// Each file is measured against the threshold in force when its measurement starts.
TEST (MeasuringQueue, EachFileTakesTheThresholdInForceWhenItStarts)
{
    HeldFiles held;
    MeasuringQueue queue (1, held.get());
    queue.setThreshold (-1.0);
    queue.enqueue (files ("a b"));
    ASSERT_TRUE (held.waitStarted ("a"));
    queue.setThreshold (-2.5);
    held.finish ("a");
    ASSERT_TRUE (held.waitStarted ("b"));
    held.finish ("b");
    ASSERT_TRUE (pumpUntil ([&] { return ! queue.isMeasuring(); }, deadlineMs));
    EXPECT_EQ (held.thresholdOf ("a"), -1.0);
    EXPECT_EQ (held.thresholdOf ("b"), -2.5);
}

TEST (MeasuringQueue, CollectAndGet)
{
    HeldFiles held;
    MeasuringQueue queue (2, held.get());
    queue.enqueue (files ("a b c d e"));
    for (auto* f : { "a", "b", "c", "d", "e" })
        held.finish (f);
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 5; }, deadlineMs));

    EXPECT_EQ (pathsOf (queue.collect ({ 3, 1, 1, 9, -2 })), "b d");
    EXPECT_EQ (pathsOf (queue.collect ({})), "a b c d e");
    EXPECT_EQ (pathsOf (queue.collect ({ 7 })), "");
    EXPECT_EQ (queue.get (4)->path, "e");
    EXPECT_EQ (queue.get (5), nullptr);
    EXPECT_EQ (queue.get (-1), nullptr);
}

// Whoever still holds a removed record keeps it whole; the list lets go of it at once.
TEST (MeasuringQueue, ARemovedRecordLivesOnWhereItIsStillHeld)
{
    HeldFiles held;
    MeasuringQueue queue (1, held.get());
    queue.enqueue (files ("a b"));
    held.finish ("a");
    held.finish ("b");
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 2; }, deadlineMs));

    auto kept = queue.get (0);
    const std::weak_ptr<const FileMeasurement> other = queue.get (1);
    queue.clear();
    EXPECT_TRUE (other.expired());
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->path, "a");
    EXPECT_EQ (kept->momentaryHistory.size(), 1);
}

// The queue goes while its workers measure: it calls every file off and is gone at once, and
// results still on their way find nobody.
TEST (MeasuringQueue, DestroyedWhileMeasuring)
{
    HeldFiles held;
    auto queue = std::make_unique<MeasuringQueue> (2, held.get());
    queue->enqueue (files ("a b c d"));
    ASSERT_TRUE (held.waitStarted ("a"));
    ASSERT_TRUE (held.waitStarted ("b"));
    held.finish ("a");
    ASSERT_TRUE (held.waitStarted ("c"));       // a's record is on its way; b and c are measured

    queue.reset();
    // Gone: both files in progress were called off before the destructor returned, and nothing
    // more was started.
    EXPECT_EQ (held.count (held.cancelled, "b"), 1);
    EXPECT_EQ (held.count (held.cancelled, "c"), 1);
    messagepump::pumpFor (50);
    EXPECT_EQ (held.count (held.started, "d"), 0);
}

// Measuring rows again, while another file is still being measured: each row keeps its place and its
// record until the new one replaces it; a row removed meanwhile, a file that can no longer be read or
// a CLEAR ALL replaces nothing; the options in force when each file starts are the ones it is
// measured with.
TEST (MeasuringQueue, MeasuringAgainReplacesRowsInPlace)
{
    HeldFiles held;
    Watcher watcher;
    MeasuringQueue queue (2, held.get());
    queue.addListener (&watcher);

    queue.enqueue (files ("a b c"));
    for (auto name : { "a", "b", "c" })
        held.finish (name);
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 3 && ! queue.isMeasuring(); }, deadlineMs));
    const auto oldA = queue.get (0), oldB = queue.get (1), oldC = queue.get (2);

    // A new file is held in a worker while the options change and every row is measured again.
    queue.enqueue (files ("d"));
    ASSERT_TRUE (held.waitStarted ("d"));
    MeasureFileOptions firstTwo;
    firstTwo.channels = MeasureFileOptions::Channels::firstTwo;
    firstTwo.preciseInRecord = true;
    queue.setOptions (firstTwo);
    queue.measureAgain ({});
    EXPECT_EQ (queue.getQueuedTotal(), 7);
    ASSERT_TRUE (held.waitStarted ("a", 2));
    EXPECT_EQ (queue.get (0), oldA);   // the old figures stay until they are replaced

    // Rows measured again are replaced as they finish, without waiting for d, queued before them.
    held.finish ("b");
    held.finish ("a");
    ASSERT_TRUE (pumpUntil ([&] { return queue.get (0) != oldA && queue.get (1) != oldB; }, deadlineMs));
    EXPECT_EQ (rowsOf (queue), "a b c");
    EXPECT_TRUE (queue.get (0)->options == firstTwo);
    EXPECT_TRUE (queue.get (1)->options == firstTwo);
    EXPECT_TRUE (queue.isMeasuring());

    held.finish ("d");
    ASSERT_TRUE (pumpUntil ([&] { return queue.size() == 4; }, deadlineMs));
    EXPECT_EQ (rowsOf (queue), "a b c d");
    EXPECT_FALSE (queue.get (3)->options == firstTwo);   // d started before the options changed

    // c can no longer be read: its figures stay.
    {
        const std::lock_guard<std::mutex> hold (held.lock);
        held.unreadable.insert ("c");
    }
    ASSERT_TRUE (held.waitStarted ("c", 2));
    held.finish ("c");
    ASSERT_TRUE (pumpUntil ([&] { return ! queue.isMeasuring(); }, deadlineMs));
    EXPECT_EQ (queue.get (2), oldC);
    EXPECT_EQ (watcher.replaced.joinIntoString (" "), "0:a 1:b");

    // A row removed while measured again, then a CLEAR ALL with another in progress: nothing comes back.
    queue.measureAgain ({ 0, 1 });
    ASSERT_TRUE (held.waitStarted ("a", 3));
    ASSERT_TRUE (held.waitStarted ("b", 3));
    queue.removeRows ({ 0 });
    held.finish ("a");
    ASSERT_TRUE (pumpUntil ([&] { return held.count (held.finished, "a") == 3; }, deadlineMs));
    EXPECT_EQ (rowsOf (queue), "b c d");
    queue.clear();
    ASSERT_TRUE (pumpUntil ([&] { return held.count (held.cancelled, "b") == 1; }, deadlineMs));
    ASSERT_TRUE (pumpUntil ([&] { return ! queue.isMeasuring(); }, deadlineMs));
    EXPECT_EQ (queue.size(), 0);
    EXPECT_EQ (watcher.replaced.joinIntoString (" "), "0:a 1:b");
    EXPECT_TRUE (watcher.onMessageThread);
    queue.removeListener (&watcher);
}
