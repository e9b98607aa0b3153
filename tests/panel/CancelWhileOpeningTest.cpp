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

    struct Closed
    {
        bool finished = false;
        juce::uint32 exitCode = 255;
        juce::int64 closeToExitMs = -1;
        juce::String output;
    };

    // Runs CloseHelperProcess on `file` in a process of its own; the helper closes its window
    // while the file opens, and this measures from that moment to the end of the process.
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
    testaudio::TempFolder folder;
    paneltest::SlowOpening slow (60000);
    auto panel = paneltest::makePanel (folder);
    paneltest::PanelWindow window (*panel);
    panel->setMeasurer (slow.get());

    const auto a = paneltest::writeSine (folder, "a.wav", 0.5, -12.0).getFullPathName();
    const auto b = paneltest::writeSine (folder, "b.wav", 0.5, -18.0).getFullPathName();
    panel->enqueuePaths ({ a, b });
    ASSERT_TRUE (pumpUntil ([&] { return slow.opening == 1; }, 10000));
    paneltest::pump (250);
    ASSERT_TRUE (panel->isMeasuring());

    // What a click on CLEAR ALL runs, on the message thread.
    const auto start = now();
    panel->getClearAllButton().onClick();
    const auto took = now() - start;
    std::cout << "CLEAR ALL while a file opens: " << took << " ms" << std::endl;
    RecordProperty ("clearAllMs", (int) took);
    EXPECT_LT (took, 200.0);

    // The worker left by itself: the opening saw the answer and gave up.
    EXPECT_FALSE (panel->isMeasuring());
    EXPECT_EQ (slow.cancelled, 1);
    EXPECT_EQ (panel->getNumRows(), 0);
    EXPECT_EQ (panel->getMeasuredFiles().numWaiting(), 0);
    paneltest::pump (250);
    EXPECT_EQ (panel->getStatusLabel().getText(), "No files loaded.");

    slow.openingMs = 300;
    panel->enqueuePaths ({ b });
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == 1; }, 60000));
    const auto* record = panel->getMeasuredFiles().get (0);
    EXPECT_EQ (record->path, b);
    EXPECT_TRUE (record->measured) << record->errorText;
    EXPECT_NEAR (record->samplePeakMaxDbfs, -18.0, 0.1);
    paneltest::pump (250);
    EXPECT_EQ (panel->getStatusLabel().getText(), "1 file measured.");
}

// Run as a separate process by the tests below: the panel in its window starts on a file and,
// while the file opens, the window goes the way the application's shutdown deletes it; then the
// process ends as the application does.
TEST (CancelWhileOpening, CloseHelperProcess)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (fileVariable, {});
    if (path.isEmpty())
        GTEST_SKIP() << "run by the tests that close a window mid-open";
    const auto simulated = juce::SystemStats::getEnvironmentVariable (simulatedVariable, {}) == "1";

    testaudio::TempFolder folder;
    paneltest::SlowOpening slow (60000);
    auto panel = paneltest::makePanel (folder);
    auto window = std::make_unique<paneltest::PanelWindow> (*panel);
    if (simulated)
        panel->setMeasurer (slow.get());

    panel->enqueuePaths ({ path });
    ASSERT_TRUE (pumpUntil ([&] { return panel->isMeasuring() && (! simulated || slow.opening == 1); }, 10000));
    paneltest::pump (500);
    ASSERT_TRUE (panel->isMeasuring()) << "the file was no longer opening";
    ASSERT_EQ (panel->getNumRows(), 0);

    std::cout << "closing at " << juce::Time::currentTimeMillis() << std::endl;
    window.reset();
    panel.reset();
}

TEST (CancelWhileOpening, ClosingTheWindowMidOpenExitsPromptly)
{
    testaudio::TempFolder folder;
    const auto closed = closeMidOpen (paneltest::writeSine (folder, "opening.wav", 1.0, -12.0), true);

    ASSERT_TRUE (closed.finished) << closed.output;
    EXPECT_EQ (closed.exitCode, 0u) << closed.output;
    ASSERT_GE (closed.closeToExitMs, 0) << closed.output;
    std::cout << "close to exit while a file opens: " << closed.closeToExitMs << " ms" << std::endl;
    RecordProperty ("closeToExitMs", (int) closed.closeToExitMs);
    EXPECT_LT (closed.closeToExitMs, 1000);
}
