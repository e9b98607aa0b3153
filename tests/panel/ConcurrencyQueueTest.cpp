#include "PanelTestHelpers.h"

#include "panel/MainComponent.h"
#include "panel/MeasuringQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using paneltest::pumpUntil;

namespace
{
    // Generous: the sanitizer build measures many times slower than a release build.
    constexpr int deadlineMs = 120000;

    class ConcurrencyQueue : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Short files keep the worker busy with many hand-overs; a few longer ones make
            // sure some stops land in the middle of a measurement.
            for (int i = 0; i < 60; ++i)
            {
                const auto seconds = (i % 7 == 0) ? 10.0 : 0.25;
                paths.add (paneltest::writeSine (folder, "f" + juce::String (i).paddedLeft ('0', 2) + ".wav",
                                                 seconds, -20.0 - (i % 5), 8000.0, 16).getFullPathName());
            }
            panel = paneltest::makePanel (folder);
            panel->setMeasurer (paneltest::slowedMeasurer());
        }

        void TearDown() override { panel.reset(); }

        std::map<juce::String, int> rowCounts()
        {
            std::map<juce::String, int> counts;
            for (int r = 0; r < panel->getNumRows(); ++r)
                ++counts[panel->getQueue().get (r)->path];
            return counts;
        }

        bool idleWithRows (int rows)
        {
            return ! panel->isMeasuring() && panel->getNumRows() == rows;
        }

        juce::StringArray range (int start, int count)
        {
            juce::StringArray a;
            for (int i = start; i < start + count; ++i)
                a.add (paths[i]);
            return a;
        }

        // Selects the given rows and removes them; returns the paths they held.
        juce::StringArray removeRows (std::initializer_list<int> rows)
        {
            // The user selects among the rows the table shows; rows finished since the last
            // posted refresh are not there yet.
            panel->getFileTable().updateContent();
            juce::StringArray removed;
            juce::SparseSet<int> set;
            for (auto r : rows)
                if (r < panel->getNumRows())
                {
                    set.addRange ({ r, r + 1 });
                    removed.add (panel->getQueue().get (r)->path);
                }
            panel->getFileTable().setSelectedRows (set, juce::dontSendNotification);
            panel->removeSelectedRows();
            return removed;
        }

        testaudio::TempFolder folder;
        juce::StringArray paths;
        std::unique_ptr<MainComponent> panel;
    };
}

// Remove and clear while the worker measures; afterwards every path that was neither removed nor
// cleared has exactly one row, every row is a complete measurement, and nothing hangs.
TEST_F (ConcurrencyQueue, RemoveClearAndEnqueueWhileMeasuring)
{
    juce::Random random (1234);

    // First batch, then a CLEAR ALL in the middle of it.
    panel->enqueuePaths (range (0, 20));
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumRows() >= 2; }, deadlineMs));
    panel->clearAll();
    EXPECT_EQ (panel->getNumRows(), 0);
    EXPECT_FALSE (panel->isMeasuring());
    paneltest::pump (200);
    EXPECT_EQ (panel->getNumRows(), 0) << "a row came back after CLEAR ALL";
    EXPECT_EQ (panel->getStatusLabel().getText(), "No files loaded.");

    // Second batch: remove rows at random moments, and add more while it runs.
    juce::StringArray expected = range (20, 25);
    panel->enqueuePaths (expected);
    juce::StringArray removed;
    int stopsWhileMeasuring = 0;
    for (int round = 0; round < 12; ++round)
    {
        ASSERT_TRUE (pumpUntil ([&] { return panel->getNumRows() >= 1; }, deadlineMs));
        paneltest::pump (random.nextInt (40));
        stopsWhileMeasuring += panel->isMeasuring() ? 1 : 0;
        // The worker reads the threshold at the start of every file.
        panel->setThreshold (-1.0 - 0.1 * round);
        const auto r = random.nextInt (juce::jmax (1, panel->getNumRows()));
        removed.addArray (removeRows ({ r, r + 2 }));
        if (round == 4)
        {
            const auto more = range (45, 15);
            expected.addArray (more);
            panel->enqueuePaths (more);
        }
    }

    EXPECT_GT (stopsWhileMeasuring, 0) << "no removal landed while the worker was busy";

    const auto wanted = expected.size() - removed.size();
    ASSERT_TRUE (pumpUntil ([&] { return idleWithRows (wanted); }, deadlineMs))
        << panel->getNumRows() << " rows, wanted " << wanted;
    paneltest::pump (200);

    const auto counts = rowCounts();
    EXPECT_EQ ((int) counts.size(), wanted);
    for (auto& p : expected)
    {
        const auto expectedRows = removed.contains (p) ? 0 : 1;
        const auto it = counts.find (p);
        EXPECT_EQ (it == counts.end() ? 0 : it->second, expectedRows) << p;
    }
    for (int r = 0; r < panel->getNumRows(); ++r)
        EXPECT_TRUE (panel->getQueue().get (r)->measured) << panel->getQueue().get (r)->errorText;

    EXPECT_EQ (panel->getStatusLabel().getText(), juce::String (wanted) + " files measured.");
}

// A LOAD that lands just as the worker finds the queue empty must still be measured.
TEST_F (ConcurrencyQueue, EnqueueRacingTheWorkersEnd)
{
    juce::Random random (99);
    int loaded = 0;
    for (int i = 0; i < 40; ++i)
    {
        // Only the short files: the worker ends often.
        if (i % 7 == 0)
            continue;
        panel->enqueuePaths ({ paths[i] });
        ++loaded;
        // Sometimes wait for the worker to be (nearly) done, sometimes not at all.
        if (random.nextBool())
            pumpUntil ([&] { return panel->getNumRows() == loaded; }, deadlineMs);
        else
            paneltest::pump (random.nextInt (5));
    }
    ASSERT_TRUE (pumpUntil ([&] { return idleWithRows (loaded); }, deadlineMs))
        << panel->getNumRows() << " rows of " << loaded;
    EXPECT_EQ (rowCounts().size(), (size_t) loaded);
}

// The panel can be destroyed while the workers measure, with results still posted: by the time it
// has gone every worker has left, each after at most one more step of its file.
TEST_F (ConcurrencyQueue, DestroyWhileMeasuring)
{
    std::atomic<int> steps { 0 }, inside { 0 };
    panel->setMeasurer ([&] (const juce::String& path, juce::AudioFormatManager& formats, double threshold, const MeasureFileOptions& options,
                             const std::function<bool (double)>& progress)
    {
        ++inside;
        auto record = paneltest::slowedMeasurer() (path, formats, threshold, options, [&] (double f)
        {
            ++steps;
            return progress (f);
        });
        --inside;
        return record;
    });
    panel->enqueuePaths (range (0, 30));
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumRows() >= 1 && inside > 0; }, deadlineMs));

    panel.reset();
    const int stepsAtEnd = steps;
    EXPECT_EQ (inside, 0);
    paneltest::pump (100); // posted table refreshes find no panel
    EXPECT_EQ (steps, stepsAtEnd);
}

// The queue alone with four workers and a quick measurer of its own, while the message thread
// enqueues, reads rows, removes rows, reads the records leaving and clears, at random moments.
// Afterwards every file that was neither removed nor cleared has exactly one row, in queue order.
TEST (ConcurrencyMeasuringQueue, WorkersAndTheMessageThreadShareTheQueue)
{
    struct Reader : MeasuringQueue::Listener
    {
        void rowsRemoved (const std::vector<SharedMeasurement>& leaving) override
        {
            for (auto& r : leaving)
                entriesRead += r->momentaryHistory.size() + r->path.length();
        }
        juce::int64 entriesRead = 0;
    };

    std::atomic<int> measured { 0 };
    MeasuringQueue queue (4, [&] (const juce::String& path, juce::AudioFormatManager&, double, const MeasureFileOptions&,
                                  const std::function<bool (double)>& progress)
    {
        FileMeasurement record;
        record.path = path;
        juce::Random jitter;
        record.momentaryHistory.resize (1 + jitter.nextInt (200));
        if (jitter.nextInt (4) == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (jitter.nextInt (800)));
        record.measured = progress (1.0);
        ++measured;
        return record;
    });
    Reader reader;
    queue.addListener (&reader);

    juce::Random random (4321);
    int next = 0;
    juce::int64 lengths = 0;
    juce::StringArray live;       // queued since the last clear and not removed, in queue order
    for (int round = 0; round < 400; ++round)
    {
        juce::StringArray batch;
        for (int i = random.nextInt (4); i >= 0; --i)
            batch.add ("file" + juce::String (next++).paddedLeft ('0', 4));
        queue.enqueue (batch);
        live.addArray (batch);
        messagepump::pumpFor (random.nextInt (3));

        for (int row = 0, n = queue.size(); row < n; ++row)
            lengths += queue.get (row)->path.length();
        for (auto& r : queue.collect ({ 0, 2, 5 }))
            lengths += r->momentaryHistory.size();

        if (round % 5 == 0 && queue.size() > 0)
        {
            const juce::Array<int> rows { random.nextInt (queue.size()), random.nextInt (queue.size()) };
            for (auto& r : queue.collect (rows))
                live.removeString (r->path);
            queue.removeRows (rows);
        }
        if (round % 97 == 96)
        {
            queue.clear();
            live.clear();
        }
    }

    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! queue.isMeasuring(); }, 120000));
    juce::StringArray rows;
    for (auto& r : queue.collect ({}))
        rows.add (r->path);
    EXPECT_EQ (rows, live);
    EXPECT_EQ (queue.getFinishedCount(), queue.getQueuedTotal());
    EXPECT_GT (reader.entriesRead, 0);
    EXPECT_GT (lengths, 0);
    EXPECT_LE (queue.getRunningWorkers(), 4);
    queue.removeListener (&reader);
}
