// Opening a file to read it from anywhere, when its length has to be counted first: it reports how
// far it has come and stops soon after it is asked to. The measurement driver reads the same file
// once, front to back, and stops as soon when asked.
#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/OpenedAudioFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    class SlowOpening : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            folder = std::make_unique<testaudio::TempFolder>();
            longFile = folder->getFile ("twenty minutes.wma");
            ASSERT_TRUE (testaudio::writeLongWma (longFile, 20));
        }

        static void TearDownTestSuite() { folder.reset(); }

        void SetUp() override { registerAudioFormats (formats); }

        juce::AudioFormatManager formats;
        static inline std::unique_ptr<testaudio::TempFolder> folder;
        static inline juce::File longFile;
    };
}

TEST_F (SlowOpening, ReportsRisingProgressAndGivesTheSameReaderAsWithoutAnObserver)
{
    std::vector<double> seen;
    auto watched = OpenedAudioFile::open (longFile, formats, [&] (double f) { seen.push_back (f); return true; });
    auto plain = OpenedAudioFile::open (longFile, formats);
    ASSERT_NE (watched.getReader(), nullptr);
    ASSERT_NE (plain.getReader(), nullptr);
    EXPECT_FALSE (watched.wasAbandoned());
    EXPECT_EQ (watched.getReader()->lengthInSamples, plain.getReader()->lengthInSamples);
    EXPECT_NEAR ((double) plain.getReader()->lengthInSamples / 44100.0, 1200.0, 1.0);

    // Called often enough to stop within a few milliseconds, and never going back.
    ASSERT_GT (seen.size(), 1000u);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE (seen[i], seen[i - 1]) << i;
    EXPECT_GE (seen.front(), 0.0);
    EXPECT_LE (seen.back(), 1.0);
    EXPECT_GT (seen.back(), 0.95);
}

TEST_F (SlowOpening, AnAbandonedOpeningGivesNoReaderAndSaysSo)
{
    int calls = 0;
    auto opened = OpenedAudioFile::open (longFile, formats, [&] (double) { return ++calls < 50; });
    EXPECT_EQ (opened.getReader(), nullptr);
    EXPECT_TRUE (opened.wasAbandoned());
    EXPECT_EQ (calls, 50); // not asked again once it said stop

    // A file nobody can read is not an abandoned opening.
    const auto text = folder->getFile ("notes.wma");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));
    auto unreadable = OpenedAudioFile::open (text, formats, [] (double) { return true; });
    EXPECT_EQ (unreadable.getReader(), nullptr);
    EXPECT_FALSE (unreadable.wasAbandoned());
}

namespace
{
    // Bytes this process has read through system calls so far.
    juce::int64 bytesReadSoFar()
    {
        const auto io = juce::File ("/proc/self/io").loadFileAsString();
        return io.fromFirstOccurrenceOf ("rchar:", false, false).trim().getLargeIntValue();
    }
}

// The measurement reads the file once: no counting pass first (that reads a Windows Media file
// whole), so it measures while it decodes and begins at once.
TEST_F (SlowOpening, TheDriverReadsTheFileOnceAndStartsAtOnce)
{
    std::vector<double> seen;
    const auto before = bytesReadSoFar();
    const auto record = measureFile (longFile.getFullPathName(), formats, -0.3, [&] (double f) {
        seen.push_back (f);
        return true;
    });
    const auto read = bytesReadSoFar() - before;

    ASSERT_TRUE (record.measured) << record.errorText;
    EXPECT_NEAR ((double) record.lengthInSamples / 44100.0, 1200.0, 1.0);
    std::cout << "read " << read << " bytes of a file of " << longFile.getSize() << std::endl;
    EXPECT_GT (read, longFile.getSize());
    EXPECT_LT (read, longFile.getSize() * 5 / 4);

    // The first block already shows as its share of the file, not after half a bar of counting.
    ASSERT_GE (seen.size(), (size_t) record.momentaryHistory.size());
    const auto firstBlock = std::find_if (seen.begin(), seen.end(), [] (double f) { return f > 0.0; });
    ASSERT_NE (firstBlock, seen.end());
    EXPECT_LT (*firstBlock, 0.001);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE (seen[i], seen[i - 1]) << i;
    EXPECT_EQ (seen.back(), 1.0);
}

// Asked to stop, the driver hears it at its next step and asks nothing more.
TEST_F (SlowOpening, TheDriverStopsAtItsNextStepWhenAsked)
{
    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 }, callsAfterStop { 0 };
    FileMeasurement record;
    std::thread worker ([&]
    {
        record = measureFile (longFile.getFullPathName(), formats, -0.3, [&] (double) {
            ++calls;
            const bool stopped = stop;   // read once: the answer and the count must agree
            if (stopped)
                ++callsAfterStop;
            return ! stopped;
        });
    });

    // A file that fails to open never reaches twenty steps: the deadline keeps that a failure, not a hang.
    const auto deadline = Clock::now() + std::chrono::seconds (60);
    while (calls < 20 && Clock::now() < deadline)
        std::this_thread::yield();
    const auto asked = Clock::now();
    stop = true;
    worker.join();
    ASSERT_GE (calls, 20) << record.errorText;
    const auto took = std::chrono::duration<double, std::milli> (Clock::now() - asked).count();

    std::cout << "stopped " << took << " ms after being asked" << std::endl;
    EXPECT_EQ (callsAfterStop, 1);    // the step that heard "stop" was the last
    EXPECT_EQ (record.errorText, "Cancelled.");
    EXPECT_FALSE (record.measured);
    EXPECT_LT (record.momentaryHistory.size(), 12000);   // the file was not measured to its end
}

TEST_F (SlowOpening, ProgressRisesThroughTheOnePassAndStopsWhereAsked)
{
    std::vector<double> seen;
    const auto record = measureFile (longFile.getFullPathName(), formats, -0.3, [&] (double f) {
        seen.push_back (f);
        return f <= 0.5; // stop at the first block past the middle
    });
    EXPECT_EQ (record.errorText, "Cancelled.");
    ASSERT_GE (seen.size(), 2u);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE (seen[i], seen[i - 1]) << i;
    EXPECT_GT (seen.back(), 0.5);
    EXPECT_LT (seen.back(), 0.5 + 0.001);
    // The container's estimate of the length is close: half the file is about half its blocks.
    EXPECT_NEAR (record.momentaryHistory.size(), 6000, 10);
}
