#include "PanelTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using paneltest::pumpUntil;

// A file can take many seconds to open before its first block is read (a long Windows Media file
// is decoded once to count its samples). Whatever stops the worker meanwhile must not wait for
// the opening to finish, nor ever have the thread killed.
namespace
{
    const char* const fileVariable = "TONNIKA_MID_OPEN_FILE";
    const char* const simulatedVariable = "TONNIKA_MID_OPEN_SIMULATED";

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    // A Windows Media file whose opening takes a while: the reader decodes it whole to count its
    // samples before the first block. Made once per run of the test program.
    const juce::File& longWma()
    {
        static testaudio::TempFolder folder;
        static const auto file = [&]
        {
            auto f = folder.getFile ("an hour.wma");
            return testaudio::writeLongWma (f, 60) ? f : juce::File();
        }();
        return file;
    }

    // The file that opens slowly, and how: either the opening simulated in front of the real
    // driver, or the real driver on a long Windows Media file. Either way the worker's progress
    // callback is watched: the driver reports a file's opening as the first half of its progress.
    class SlowFile
    {
    public:
        SlowFile (bool simulatedOpening, const juce::File& fileToOpen)
            : simulated (simulatedOpening), file (fileToOpen) {}

        const bool simulated;
        const juce::File file;
        std::atomic<int> calls { 0 }, cancelledRecords { 0 };
        std::atomic<double> last { 0.0 };
        paneltest::SlowOpening slow { 60000 };

        const char* name() const { return simulated ? "simulated opening" : "long Windows Media file"; }
        bool started() const { return calls > 0; }
        bool stillOpening() const { return started() && last < 0.5; }

        MeasuringQueue::Measurer get()
        {
            return [this, inner = simulated ? slow.get() : MeasuringQueue::windowMeasurer()]
                   (const juce::String& path, juce::AudioFormatManager& formats, double threshold, const MeasureFileOptions& options,
                    const std::function<bool (double)>& progress)
            {
                auto record = inner (path, formats, threshold, options, [this, &progress] (double fraction)
                {
                    last = fraction;
                    ++calls;
                    return progress (fraction);
                });
                if (record.errorText == "Cancelled.")
                    ++cancelledRecords;
                return record;
            };
        }
    };

    struct Closed
    {
        bool finished = false;
        juce::uint32 exitCode = 255;
        juce::int64 closeToExitMs = -1;
        juce::String output;
    };

    // Runs CloseHelperProcess in a process of its own; the helper closes its window while the
    // file opens, and this measures from that moment to the end of the process.
    Closed closeMidOpen (const juce::File& file, bool simulatedOpening)
    {
        setenv (fileVariable, file.getFullPathName().toRawUTF8(), 1);
        setenv (simulatedVariable, simulatedOpening ? "1" : "0", 1);
        juce::ChildProcess helper;
        const auto started = helper.start (juce::StringArray {
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
            "--gtest_filter=CancelWhileOpening.CloseHelperProcess" });
        unsetenv (fileVariable);
        unsetenv (simulatedVariable);

        Closed closed;
        if (! started)
            return closed;

        // Read as it comes, so that the helper never blocks on a full pipe.
        juce::MemoryOutputStream out;
        char buffer[4096];
        while (const auto n = helper.readProcessOutput (buffer, sizeof (buffer)))
            out.write (buffer, (size_t) n);
        closed.finished = helper.waitForProcessToFinish (60000);
        const auto exitedAt = juce::Time::currentTimeMillis();
        closed.output = out.toString();
        closed.exitCode = helper.getExitCode();

        const auto closingAt = closed.output.fromFirstOccurrenceOf ("closing at ", false, false).getLargeIntValue();
        if (closingAt > 0)
            closed.closeToExitMs = exitedAt - closingAt;
        return closed;
    }
}

TEST (CancelWhileOpening, ClearAllReturnsAtOnceAndTheNextLoadMeasures)
{
    ASSERT_TRUE (longWma().existsAsFile()) << "could not make the file with ffmpeg";

    for (const auto simulated : { true, false })
    {
        testaudio::TempFolder folder;
        SlowFile slow (simulated, simulated ? paneltest::writeSine (folder, "slow.wav", 0.5, -12.0) : longWma());
        SCOPED_TRACE (slow.name());
        auto panel = paneltest::makePanel (folder);
        paneltest::PanelWindow window (*panel);
        panel->setMeasurer (slow.get());

        const auto next = paneltest::writeSine (folder, "next.wav", 0.5, -18.0).getFullPathName();
        panel->enqueuePaths ({ slow.file.getFullPathName(), next });
        ASSERT_TRUE (pumpUntil ([&] { return slow.started(); }, 10000));
        paneltest::pump (300);
        ASSERT_TRUE (panel->isMeasuring() && slow.stillOpening()) << "the file was no longer opening";

        // What a click on CLEAR ALL runs, on the message thread: it asks and returns, waiting for nobody.
        const auto start = now();
        const int callsAtClear = slow.calls;
        panel->getClearAllButton().onClick();
        const auto took = now() - start;
        std::cout << "CLEAR ALL while a file opens (" << slow.name() << "): " << took << " ms" << std::endl;
        RecordProperty (simulated ? "clearAllSimulatedMs" : "clearAllLongWmaMs", (int) took);

        // Nothing is measuring any more, and the opening hears the answer at its next step and gives
        // up: each worker asks once more at most.
        EXPECT_FALSE (panel->isMeasuring());
        EXPECT_TRUE (pumpUntil ([&] { return slow.cancelledRecords >= 1; }, 10000));
        paneltest::pump (100);
        EXPECT_LE (slow.calls - callsAtClear, panel->getQueue().getNumWorkers());
        EXPECT_EQ (panel->getNumRows(), 0);
        EXPECT_EQ (panel->getQueue().getQueuedTotal() - panel->getQueue().getFinishedCount(), 0);
        EXPECT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "No files loaded."; }, 10000))
            << panel->getStatusLabel().getText();

        // The next LOAD measures normally, through the format manager the abandoned opening used.
        slow.slow.openingMs = 300;
        panel->enqueuePaths ({ next });
        ASSERT_TRUE (pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == 1; }, 60000));
        const auto record = panel->getQueue().get (0);
        EXPECT_EQ (record->path, next);
        EXPECT_TRUE (record->measured) << record->errorText;
        EXPECT_NEAR (record->samplePeakMaxDbfs, -18.0, 0.1);
        EXPECT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "1 file measured."; }, 10000))
            << panel->getStatusLabel().getText();
    }
}

// Run as a separate process by the test below: the panel in its window starts on a file and,
// while the file opens, the window goes the way the application's shutdown deletes it; then the
// process ends as the application's does.
TEST (CancelWhileOpening, CloseHelperProcess)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (fileVariable, {});
    if (path.isEmpty())
        GTEST_SKIP() << "run by ClosingTheWindowMidOpenExitsPromptly";

    testaudio::TempFolder folder;
    SlowFile slow (juce::SystemStats::getEnvironmentVariable (simulatedVariable, {}) == "1", juce::File (path));
    auto panel = paneltest::makePanel (folder);
    auto window = std::make_unique<paneltest::PanelWindow> (*panel);
    panel->setMeasurer (slow.get());

    panel->enqueuePaths ({ path });
    ASSERT_TRUE (pumpUntil ([&] { return slow.started(); }, 10000));
    paneltest::pump (500);
    ASSERT_TRUE (panel->isMeasuring() && slow.stillOpening()) << "the file was no longer opening";

    std::cout << "closing at " << juce::Time::currentTimeMillis() << std::endl;
    window.reset();
    panel.reset();
}

TEST (CancelWhileOpening, ClosingTheWindowMidOpenExitsPromptly)
{
    ASSERT_TRUE (longWma().existsAsFile()) << "could not make the file with ffmpeg";
    testaudio::TempFolder folder;

    for (const auto simulated : { true, false })
    {
        const auto closed = closeMidOpen (simulated ? paneltest::writeSine (folder, "opening.wav", 1.0, -12.0) : longWma(),
                                          simulated);
        SCOPED_TRACE (simulated ? "simulated opening" : "long Windows Media file");
        ASSERT_TRUE (closed.finished) << closed.output;
        EXPECT_EQ (closed.exitCode, 0u) << closed.output;
        ASSERT_GE (closed.closeToExitMs, 0) << closed.output;
        std::cout << "close to exit while a file opens (" << (simulated ? "simulated" : "long WMA") << "): "
                  << closed.closeToExitMs << " ms" << std::endl;
        RecordProperty (simulated ? "closeToExitSimulatedMs" : "closeToExitLongWmaMs", (int) closed.closeToExitMs);
        EXPECT_LT (closed.closeToExitMs, 1000);
    }
}

// The queue goes (as at exit) while a worker is inside an hour-long Windows Media file: every
// worker has left within a second, the bound the window's exit promises.
TEST (CancelWhileOpening, AQueueMeasuringALongFileGoesWithinASecond)
{
    ASSERT_TRUE (longWma().existsAsFile()) << "could not make the file with ffmpeg";
    std::atomic<int> steps { 0 };
    auto queue = std::make_unique<MeasuringQueue> (2, [&] (const juce::String& path, juce::AudioFormatManager& formats,
                                                          double threshold, const MeasureFileOptions& options, const std::function<bool (double)>& progress)
    {
        return measureFileWithOptions (path, formats, threshold, [&] (double f) { ++steps; return progress (f); }, options, nullptr);
    });
    queue->enqueue ({ longWma().getFullPathName(), longWma().getFullPathName() });
    ASSERT_TRUE (pumpUntil ([&] { return steps > 20; }, 60000));

    const auto start = now();
    queue.reset();
    const auto took = now() - start;
    std::cout << "the queue went " << took << " ms after being asked, inside a long file" << std::endl;
    EXPECT_LT (took, 1000.0);
    const int stepsAtEnd = steps;
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (steps, stepsAtEnd);
}
