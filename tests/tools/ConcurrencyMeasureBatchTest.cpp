// The measurer's batch: worker threads and the in-order, bounded hand-over. Run under
// ThreadSanitizer in CI.

#include "measure/MeasureBatch.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    MeasureResult fakeResult (size_t index)
    {
        MeasureResult r;
        r.record.path = juce::String ((int) index);
        r.record.measured = true;
        return r;
    }
}

TEST (ConcurrencyMeasureBatch, HandsOverInOrderWithBoundedWaiting)
{
    struct Case { size_t items; int jobs; size_t window; };
    for (auto c : { Case { 300, 4, 6 }, Case { 50, 2, 4 }, Case { 3, 8, 16 }, Case { 0, 2, 4 }, Case { 40, 3, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.items << " items, " << c.jobs << " jobs, window " << c.window);
        MeasureBatch batch (c.items, c.jobs, c.window);
        std::atomic<int> outstanding { 0 }, mostOutstanding { 0 }, running { 0 }, mostRunning { 0 };
        std::vector<std::atomic<int>> startedBy (c.items);
        std::atomic<size_t> finished { 0 };
        // The items the window lets start beside the first one, when other jobs can take them.
        const size_t besideTheFirst = c.jobs > 1 && c.items > 0 ? std::min (c.window, c.items) - 1 : 0;
        size_t handedOver = 0;
        double lastProgress = 0.0;
        bool progressFell = false;

        batch.run (
            [&] (size_t index, int worker, const std::function<void (double)>& progress) {
                const auto now = ++outstanding;
                for (auto most = mostOutstanding.load(); now > most && ! mostOutstanding.compare_exchange_weak (most, now);) {}
                const auto r = ++running;
                for (auto most = mostRunning.load(); r > most && ! mostRunning.compare_exchange_weak (most, r);) {}
                startedBy[index] = worker + 1;

                // The first item is slow: the others finish long before it and must wait their turn.
                const auto steps = index == 0 ? 40 : (int) (index * 7919 % 3);
                for (int s = 0; s < steps; ++s)
                {
                    progress ((s + 1.0) / steps);
                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }
                // On a busy machine the other workers may not have been scheduled yet: the first item
                // stays until they have finished theirs, so that they really wait for it.
                if (index == 0)
                    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
                         finished < besideTheFirst && std::chrono::steady_clock::now() < until;)
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                ++finished;
                --running;
                return fakeResult (index);
            },
            [&] (MeasureResult&& result, size_t index) {
                EXPECT_EQ (index, handedOver);
                EXPECT_EQ (result.record.path, juce::String ((int) handedOver));
                ++handedOver;
                --outstanding;
                const auto p = batch.progress();
                progressFell = progressFell || p < lastProgress;
                lastProgress = p;
            },
            [&] { batch.progress(); },
            1);

        EXPECT_EQ (handedOver, c.items);
        EXPECT_LE ((size_t) mostOutstanding.load(), c.window);
        EXPECT_LE (batch.mostInFlight(), c.window);
        EXPECT_LE (mostRunning.load(), c.jobs);
        EXPECT_FALSE (progressFell);
        EXPECT_EQ (batch.progress(), 1.0);
        for (auto& worker : startedBy)
            EXPECT_GE (worker.load(), 1);
        if (c.items >= 50 && c.jobs > 1)
        {
            EXPECT_GT (mostRunning.load(), 1); // the jobs really ran side by side
        }
    }
}

TEST (ConcurrencyMeasureBatch, MeasuresRealFilesSideBySide)
{
    // The driver and the readers on several threads at once, each worker with its own format manager.
    testaudio::TempFolder folder;
    std::vector<juce::String> paths;
    for (int i = 0; i < 8; ++i)
    {
        testaudio::Channels ch (2);
        testaudio::appendNoise (ch, 48000, 0.4 + 0.1 * i, testaudio::dbToGain (-10.0 - i), i);
        const auto file = folder.getFile ("f" + juce::String (i) + (i % 2 == 0 ? ".wav" : ".flac"));
        ASSERT_TRUE (i % 2 == 0 ? testaudio::writeWav (file, ch, 48000, 24) : testaudio::writeFlac (file, ch, 48000, 24));
        paths.push_back (file.getFullPathName());
    }
    const auto wav = folder.getFile ("f0.wav").getFullPathName();
    if (testaudio::run ("ffmpeg -nostdin -v error -y -i '" + wav + "' -c:a libmp3lame '" + folder.getFile ("f8.mp3").getFullPathName() + "'") == 0)
        paths.push_back (folder.getFile ("f8.mp3").getFullPathName());
    paths.push_back (folder.getFile ("missing.wav").getFullPathName());

    MeasureBatch batch (paths.size(), 3, 4);
    std::vector<MeasureResult> results;
    batch.run (MeasureBatch::measuring (paths, 3, -1.0, MeasureResult::Keep::loudness),
               [&] (MeasureResult&& r, size_t) { results.push_back (std::move (r)); });

    ASSERT_EQ (results.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        EXPECT_EQ (results[i].record.path, paths[i]);
        EXPECT_EQ (results[i].record.measured, i + 1 < paths.size()) << paths[i] << ": " << results[i].record.errorText;
    }
    // Louder files first: each one was measured from its own samples.
    for (size_t i = 1; i < 8; ++i)
        EXPECT_LT (results[i].record.integratedLufs, results[i - 1].record.integratedLufs);
    EXPECT_FALSE (results[0].record.momentaryHistory.isEmpty());
}
