#include "PanelTestHelpers.h"

#include "panel/MainComponent.h"
#include "panel/MeasuredFiles.h"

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
                ++counts[panel->getMeasuredFiles().get (r)->path];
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
                    removed.add (panel->getMeasuredFiles().get (r)->path);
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
        EXPECT_TRUE (panel->getMeasuredFiles().get (r)->measured) << panel->getMeasuredFiles().get (r)->errorText;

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

// The panel can be destroyed while the worker measures, with results still posted.
TEST_F (ConcurrencyQueue, DestroyWhileMeasuring)
{
    panel->enqueuePaths (range (0, 30));
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumRows() >= 1; }, deadlineMs));
    // The worker stops at its next progress call, well before the destructor's 4 s limit.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    panel.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3500.0);
    paneltest::pump (100); // posted table refreshes find no panel
}

// The list alone, with a worker of its own that follows the panel's protocol: take, measure,
// append; put back and leave when stopped. The message thread meanwhile enqueues, reads rows,
// removes rows (with a listener reading the leaving records) and stops the worker to clear.
TEST (ConcurrencyMeasuredFiles, AWorkerAndTheMessageThreadShareTheList)
{
    struct Reader : MeasuredFiles::Listener
    {
        void recordsWillBeRemoved (const juce::Array<const FileMeasurement*>& leaving) override
        {
            for (auto* r : leaving)
                entriesRead += r->momentaryHistory.size() + r->path.length();
        }
        juce::int64 entriesRead = 0;
    };

    MeasuredFiles files;
    Reader reader;
    files.addListener (&reader);

    std::atomic<bool> stopRequested { false };
    std::thread worker;
    const auto startWorker = [&]
    {
        if (worker.joinable())
            worker.join();
        worker = std::thread ([&]
        {
            juce::Random jitter;
            while (auto path = files.takeNext())
            {
                auto record = std::make_unique<FileMeasurement>();
                record->path = *path;
                record->momentaryHistory.resize (1 + jitter.nextInt (200));
                if (jitter.nextInt (4) == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (jitter.nextInt (500)));
                if (stopRequested)
                {
                    files.putBack (*path);
                    return;
                }
                files.append (std::move (record));
            }
        });
    };
    const auto stopWorker = [&]
    {
        stopRequested = true;
        if (worker.joinable())
            worker.join();
        files.workerEnded();
        stopRequested = false;
    };

    juce::Random random (4321);
    int next = 0, removedSinceClear = 0;
    juce::int64 lengths = 0;
    for (int round = 0; round < 400; ++round)
    {
        juce::StringArray batch;
        for (int i = random.nextInt (4); i >= 0; --i)
            batch.add ("file" + juce::String (next++));
        if (files.enqueue (batch))
            startWorker();
        // Give the worker time to append between the message thread's turns.
        juce::Thread::sleep (random.nextInt (3));

        for (int row = 0, n = files.size(); row < n; ++row)
            lengths += files.get (row)->path.length();
        for (auto* r : files.collect ({ 0, 2, 5 }))
            lengths += r->momentaryHistory.size();

        if (round % 5 == 0 && files.size() > 0)
        {
            // Rows the list has now; it only grows until this removal.
            juce::Array<int> rows { random.nextInt (files.size()), random.nextInt (files.size()) };
            removedSinceClear += rows[0] == rows[1] ? 1 : 2;
            files.removeRows (rows);
        }
        if (round % 97 == 96)
        {
            stopWorker();
            files.clear();
            removedSinceClear = 0;
        }
        else if (round % 31 == 30)
        {
            // A REMOVE: the worker stops, and a new one goes on with the paths left.
            stopWorker();
            if (files.claimWorker())
                startWorker();
        }
    }

    for (int waited = 0; files.numWaiting() > 0 && waited < 60000; waited += 5)
        juce::Thread::sleep (5);
    if (worker.joinable())
        worker.join();

    EXPECT_EQ (files.numWaiting(), 0);
    EXPECT_EQ (files.getMeasuredCount(), files.getQueuedTotal());
    EXPECT_EQ (files.size(), files.getQueuedTotal() - removedSinceClear);
    EXPECT_GT (reader.entriesRead, 0);
    EXPECT_GT (lengths, 0);
    files.removeListener (&reader);
}
