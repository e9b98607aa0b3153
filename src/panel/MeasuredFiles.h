#pragma once

#include "engine/FileMeasurement.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>

// The files the main panel measures: the paths waiting to be measured, first in first out, and
// the finished records, row i of the file table being record i.
//
// One worker thread takes paths and appends records while the message thread enqueues, reads,
// removes and clears. `listLock` guards the paths, the records and whether a worker is on the
// queue; it is held only for a moment, never while a file is measured and never around a call
// out of this class. Records are complete when they are appended and never change or move
// afterwards; only the message thread deletes them, and only after telling the listeners.
class MeasuredFiles
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // Message thread, before the records are deleted; `leaving` holds every record about to go.
        // They have already left the list (size, get and collect no longer see them) but are still
        // whole until the call returns.
        virtual void recordsWillBeRemoved (const juce::Array<const FileMeasurement*>& leaving) = 0;
    };

    MeasuredFiles();
    ~MeasuredFiles();

    // Message thread.
    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    // The queue. Whether a worker is on it is decided under the same lock as the paths, so a path
    // queued just as the worker finds the queue empty is never left without one.

    // Appends the paths in their order and adds their number to the queued total. Returns true
    // when no worker is on the queue: the caller must then start one.
    bool enqueue (const juce::StringArray& fullPaths);

    // True when paths are waiting and no worker is on them (after a stop): the caller must then
    // start one.
    bool claimWorker();

    // Worker: takes the first waiting path. Nothing when the queue is empty, and the worker is
    // then off the queue: it must end.
    std::optional<juce::String> takeNext();

    // Worker: puts an interrupted path back at the front of the queue and goes off the queue.
    void putBack (const juce::String& fullPath);

    // The worker has ended, or never started, with paths still waiting.
    void workerEnded();

    // Worker: a finished record becomes the last row, and the measured count grows by one.
    void append (std::unique_ptr<FileMeasurement>);

    //==============================================================================
    // The rows.

    // Message thread: removes the records of the given rows (rows outside the list are skipped),
    // telling the listeners first. The rows below move up.
    void removeRows (const juce::Array<int>& rows);

    // Message thread: removes every record (telling the listeners first) and every waiting path,
    // and sets both counts back to 0.
    void clear();

    int size() const;                                   // under the lock
    const FileMeasurement* get (int row) const;         // message thread; null outside the list

    // Records of the given rows in ascending row order, rows past the end skipped; every record
    // in list order when `rows` is empty. Under the lock.
    juce::Array<const FileMeasurement*> collect (const juce::Array<int>& rows) const;

    int numWaiting() const;                             // under the lock

    // Files finished and files queued since the last clear.
    int getMeasuredCount() const noexcept { return measuredCount; }
    int getQueuedTotal() const noexcept   { return queuedTotal; }

private:
    // Takes the records out of the list under the lock, tells the listeners, then deletes them.
    void release (juce::OwnedArray<FileMeasurement>& leaving);

    mutable juce::CriticalSection listLock;
    juce::StringArray pendingPaths;
    juce::OwnedArray<FileMeasurement> records;
    bool workerActive = false;
    std::atomic<int> measuredCount { 0 }, queuedTotal { 0 };
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeasuredFiles)
};
