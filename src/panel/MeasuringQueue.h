#pragma once

#include "engine/FileMeasurement.h"
#include "engine/MeasureFileOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

// The files the window measures: the paths waiting to be measured, the workers that measure them,
// and the finished records, row i of the file table being record i.
//
// Thread contract:
// - Everything public is for the message thread. The rows (the finished records in queue order)
//   belong to the message thread alone: they are read and changed there without a lock.
// - Up to `workers` measuring threads take the waiting paths in their order, each file exactly
//   once, and hand each record over under the queue's lock, held only for a moment and never
//   while measuring. A record becomes a row on the message thread, once every file queued before
//   it has become one (or was cancelled), so rows keep the order the files were queued in whatever
//   order they finish in. Listeners are told on the message thread.
// - Nothing here ever waits for a worker on the message thread, except the destructor, which
//   cancels every file in progress and waits a bounded moment for the workers to leave. A worker
//   that has not left by then is abandoned: it only touches state it shares with the others, which
//   lives until the last of them has gone, and never calls back into this object.
// - REMOVE drops rows only; the workers go on. CLEAR ALL cancels every file in progress at once (each
//   stops within a block of audio and is thrown away), empties the waiting paths and drops every row.
// - A row measured again keeps its place and its record until the new record replaces it, as soon
//   as it is done (it needs no turn); a new measurement that is cancelled, or that cannot read the
//   file any more, replaces nothing.
class MeasuringQueue : private juce::AsyncUpdater
{
public:
    // How a worker measures one file: the driver, unless a test puts a gated one here.
    using Measurer = std::function<FileMeasurement (const juce::String& path, juce::AudioFormatManager&,
                                                    double truePeakThreshold, const MeasureFileOptions&,
                                                    const std::function<bool (double)>& progress)>;

    // The driver as the workers run it unless a test puts another one in.
    static Measurer windowMeasurer();

    struct Listener
    {
        virtual ~Listener() = default;
        // New rows were added at the end.
        virtual void rowsAdded() {}
        // Rows were removed (REMOVE or CLEAR ALL); `leaving` holds their records. Whoever still
        // holds one of them keeps it whole for as long as it does.
        virtual void rowsRemoved (const std::vector<SharedMeasurement>& leaving) { juce::ignoreUnused (leaving); }
        // A row measured again has its new record (same place); `previous` is the one it replaced.
        virtual void rowReplaced (int row, const SharedMeasurement& previous) { juce::ignoreUnused (row, previous); }
    };

    // As many workers as the machine has cores, at most 8.
    static int defaultWorkers();
    // The longest the destructor waits for the workers to leave.
    static constexpr int shutdownWaitMs = 4000;

    explicit MeasuringQueue (int workers = defaultWorkers(), Measurer = {});
    ~MeasuringQueue() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    // The threshold files started from now on log their true-peak overs against.
    void setThreshold (double dbtp);
    // How files started from now on are measured.
    void setOptions (const MeasureFileOptions&);

    // Measures the files of the given rows again (every row when `rows` is empty), each replacing its
    // row's record in place when done.
    void measureAgain (const juce::Array<int>& rows);

    // Appends the paths in their order. Workers are started as needed.
    void enqueue (const juce::StringArray& fullPaths);

    // Removes the records of the given rows (rows outside the list are skipped); the rows below move
    // up. Files still waiting or being measured are not touched.
    void removeRows (const juce::Array<int>& rows);

    // Cancels everything: the files in progress, the waiting paths and every row. Both counts go
    // back to 0.
    void clear();

    // Set only while nothing is queued (a test's hook).
    void setMeasurer (Measurer);

    //==============================================================================
    int size() const noexcept { return (int) rows.size(); }
    // The record of a row; none outside the list.
    SharedMeasurement get (int row) const;
    // Records of the given rows in ascending row order, rows past the end skipped and each row once;
    // every record in list order when `rows` is empty.
    std::vector<SharedMeasurement> collect (const juce::Array<int>& rows) const;

    // Files are waiting, being measured, or finished and waiting for their turn to become rows.
    bool isMeasuring() const;
    // Files finished since the last clear (rows, rows removed since, and records waiting for their
    // turn), and files queued since the last clear.
    int getFinishedCount() const;
    int getQueuedTotal() const;
    // The share of the files queued since the last clear that is done, counting the parts of those
    // in progress: 0 to 1.
    double getOverallProgress() const;

    int getNumWorkers() const noexcept { return numWorkers; }
    // How many measuring threads have been started and not yet left (for tests).
    int getRunningWorkers() const;

    struct State;

private:
    void handleAsyncUpdate() override;
    void startWorkersFor (int newPaths);
    void enqueueJobs (const juce::StringArray& paths, const std::vector<juce::int64>& rowIds);

    struct Row
    {
        SharedMeasurement record;
        juce::int64 id;   // which row a new measurement of its file replaces
    };

    const int numWorkers;
    std::shared_ptr<State> state;
    std::vector<Row> rows;
    juce::int64 nextRowId = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeasuringQueue)
};
