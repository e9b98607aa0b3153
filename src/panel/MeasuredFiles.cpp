/*
 * Keeps the file table's waiting paths and finished records behind one lock, which also decides
 * whether a worker is on the queue. A worker is expected to call takeNext until it gets nothing,
 * append each finished record and, if interrupted, put its path back. enqueue and claimWorker
 * return true only when they themselves set the worker flag, so the caller starts at most one
 * worker. Removals take records out under the lock; release then tells the listeners and deletes
 * them after the lock is dropped.
 */
#include "panel/MeasuredFiles.h"

#include <juce_events/juce_events.h>

namespace
{
    // The rows in ascending order, each once, without those outside a list of `size` records.
    juce::Array<int> listedRows (juce::Array<int> rows, int size)
    {
        // Sorting first lets duplicates be dropped by comparing with the last kept row alone:
        // {3,1,3,7} with size 4 gives {1,3}.
        rows.sort();
        juce::Array<int> listed;
        for (auto row : rows)
            if (juce::isPositiveAndBelow (row, size) && (listed.isEmpty() || listed.getLast() != row))
                listed.add (row);
        return listed;
    }
}

MeasuredFiles::MeasuredFiles() = default;

MeasuredFiles::~MeasuredFiles()
{
    // Whoever still listens at this point has nothing left to drop.
    const juce::ScopedLock sl (listLock);
    records.clear();
}

void MeasuredFiles::addListener (Listener* l)    { listeners.add (l); }
void MeasuredFiles::removeListener (Listener* l) { listeners.remove (l); }

//==============================================================================
bool MeasuredFiles::enqueue (const juce::StringArray& fullPaths)
{
    if (fullPaths.isEmpty())
        return false;

    const juce::ScopedLock sl (listLock);
    pendingPaths.addArray (fullPaths);
    queuedTotal += fullPaths.size();

    // A worker already on the queue will reach these paths through takeNext, so no second one is
    // started, but the total still grows.
    if (workerActive)
        return false;
    workerActive = true;
    return true;
}

bool MeasuredFiles::claimWorker()
{
    const juce::ScopedLock sl (listLock);
    if (workerActive || pendingPaths.isEmpty())
        return false;
    workerActive = true;
    return true;
}

std::optional<juce::String> MeasuredFiles::takeNext()
{
    const juce::ScopedLock sl (listLock);
    if (pendingPaths.isEmpty())
    {
        // The flag clears under the same lock as the empty check, so the next enqueue sees no
        // worker and returns true.
        workerActive = false;
        return std::nullopt;
    }

    auto path = pendingPaths[0];
    pendingPaths.remove (0);
    return path;
}

void MeasuredFiles::putBack (const juce::String& fullPath)
{
    const juce::ScopedLock sl (listLock);
    // Index 0 keeps the interrupted file first, so the next claimed worker starts with it.
    pendingPaths.insert (0, fullPath);
    workerActive = false;
}

void MeasuredFiles::workerEnded()
{
    const juce::ScopedLock sl (listLock);
    workerActive = false;
}

void MeasuredFiles::append (std::unique_ptr<FileMeasurement> record)
{
    {
        const juce::ScopedLock sl (listLock);
        records.add (record.release());
    }
    // The counter is atomic and raised after the lock is dropped, so a reader may briefly see the
    // new row before the count.
    ++measuredCount;
}

//==============================================================================
void MeasuredFiles::removeRows (const juce::Array<int>& rows)
{
    juce::OwnedArray<FileMeasurement> leaving;
    {
        const juce::ScopedLock sl (listLock);
        const auto listed = listedRows (rows, records.size());
        // From the highest row down, so the rows still to go keep their numbers.
        for (int i = listed.size(); --i >= 0;)
            leaving.insert (0, records.removeAndReturn (listed.getUnchecked (i)));
    }
    release (leaving);
}

void MeasuredFiles::clear()
{
    juce::OwnedArray<FileMeasurement> leaving;
    {
        const juce::ScopedLock sl (listLock);
        // workerActive is left alone: a running worker finds no paths and ends through takeNext.
        leaving.swapWith (records);
        pendingPaths.clear();
        measuredCount = 0;
        queuedTotal = 0;
    }
    release (leaving);
}

void MeasuredFiles::release (juce::OwnedArray<FileMeasurement>& leaving)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (leaving.isEmpty())
        return;

    juce::Array<const FileMeasurement*> view;
    for (auto* r : leaving)
        view.add (r);
    listeners.call ([&view] (Listener& l) { l.recordsWillBeRemoved (view); });
    // Deletion waits until every listener has returned.
    leaving.clear();
}

//==============================================================================
int MeasuredFiles::size() const
{
    const juce::ScopedLock sl (listLock);
    return records.size();
}

const FileMeasurement* MeasuredFiles::get (int row) const
{
    // The array may grow on the worker at any time; the record itself, once there, stays put
    // until the message thread removes it.
    const juce::ScopedLock sl (listLock);
    // OwnedArray gives null for a row out of range.
    return records[row];
}

juce::Array<const FileMeasurement*> MeasuredFiles::collect (const juce::Array<int>& rows) const
{
    juce::Array<const FileMeasurement*> found;
    const juce::ScopedLock sl (listLock);

    if (rows.isEmpty())
    {
        for (auto* r : records)
            found.add (r);
        return found;
    }

    for (auto row : listedRows (rows, records.size()))
        found.add (records.getUnchecked (row));
    return found;
}

int MeasuredFiles::numWaiting() const
{
    const juce::ScopedLock sl (listLock);
    return pendingPaths.size();
}
