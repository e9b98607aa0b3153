// Opening a file whose length has to be counted first: it reports how far it has come and stops
// soon after it is asked to, also from inside the measurement driver.
#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/OpenedAudioFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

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

// Asked to stop while the file opens, the driver hears it at its next step and asks nothing more.
TEST_F (SlowOpening, TheDriverStopsAtItsNextStepWhileOpening)
{
    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 }, callsAfterStop { 0 };
    std::atomic<double> largestSeen { 0.0 };
    FileMeasurement record;
    std::thread worker ([&]
    {
        record = measureFile (longFile.getFullPathName(), formats, -0.3, [&] (double f) {
            largestSeen = std::max (largestSeen.load(), f);
            ++calls;
            if (stop)
                ++callsAfterStop;
            return ! stop.load();
        });
    });

    // Well into the opening: the reader has been counting for a while.
    while (calls < 20)
        std::this_thread::yield();
    const auto asked = Clock::now();
    stop = true;
    worker.join();
    const auto took = std::chrono::duration<double, std::milli> (Clock::now() - asked).count();

    std::cout << "stopped " << took << " ms after being asked, while opening" << std::endl;
    EXPECT_EQ (callsAfterStop, 1);    // the step that heard "stop" was the last
    EXPECT_EQ (record.errorText, "Cancelled.");
    EXPECT_FALSE (record.measured);
    EXPECT_TRUE (record.momentaryHistory.isEmpty()); // stopped before a single block was read
    EXPECT_GT (largestSeen.load(), 0.0);              // the bar moved while the file was opened
    EXPECT_LE (largestSeen.load(), 0.5);              // and the opening stays in the first half
}

TEST_F (SlowOpening, MeasuringCarriesOnFromWhereTheOpeningLeftTheProgress)
{
    std::vector<double> seen;
    const auto record = measureFile (longFile.getFullPathName(), formats, -0.3, [&] (double f) {
        seen.push_back (f);
        return f <= 0.5; // stop at the first block measured after the opening
    });
    EXPECT_EQ (record.errorText, "Cancelled.");
    EXPECT_EQ (record.momentaryHistory.size(), 1);
    ASSERT_GE (seen.size(), 2u);
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE (seen[i], seen[i - 1]) << i;
    EXPECT_GT (seen[seen.size() - 2], 0.45); // the whole counting pass was shown
    EXPECT_GT (seen.back(), 0.5);
}
