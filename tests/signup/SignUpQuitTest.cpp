#include "FakeSignUpServer.h"

#include "signup/MailingListWindow.h"
#include "signup/SignUpThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    const char* const endpointVariable = "TONNIKA_SIGNUP_QUIT_ENDPOINT";
}

// Run as a separate process by the test below: opens the sign-up window, signs up against a server
// that never answers, and ends while the request is under way, the way the application ends: the
// window goes first, then the framework shuts down and the process exits.
TEST (SignUpQuit, HelperProcess)
{
    const auto endpoint = juce::SystemStats::getEnvironmentVariable (endpointVariable, {});

    if (endpoint.isEmpty())
        GTEST_SKIP() << "run by SignUpQuit.QuittingMidRequestEndsPromptly";

    ScratchFolder appData;
    juce::Component panel;
    std::unique_ptr<MailingListWindow> window;
    auto target = SignUpTarget::forHost ("lists.example.org");
    target.endpoint = endpoint;   // the full 15-second time-out
    ASSERT_TRUE (MailingListWindow::showIfFirstRun (panel, window, appData.folder, target));

    window->getScreen().getAddressField().setText ("ann@example.com");
    window->getScreen().getSignUpButton().onClick();
    pumpFor (300);
    ASSERT_EQ (SignUpThreads::numRunning(), 1);

    window.reset();
    std::cout << "closing at " << juce::Time::currentTimeMillis() << std::endl;
}

TEST (SignUpQuit, QuittingMidRequestEndsPromptly)
{
    FakeSignUpServer server (answer (200, {}, { { "mode", "silent" } }));
    ASSERT_TRUE (server.isRunning());

    setenv (endpointVariable, server.url().toRawUTF8(), 1);
    juce::ChildProcess helper;
    const auto started = helper.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=SignUpQuit.HelperProcess" });
    unsetenv (endpointVariable);
    ASSERT_TRUE (started);

    const auto finished = helper.waitForProcessToFinish (60000);
    const auto exitedAt = juce::Time::currentTimeMillis();
    ASSERT_TRUE (finished);

    const auto output = helper.readAllProcessOutput();
    EXPECT_EQ (helper.getExitCode(), 0u) << output;
    EXPECT_EQ (server.requests().size(), 1);

    const auto closingAt = output.fromFirstOccurrenceOf ("closing at ", false, false).getLargeIntValue();
    ASSERT_GT (closingAt, 0) << output;

    // Nowhere near the 15-second time-out of the request under way.
    const auto closeToExitMs = exitedAt - closingAt;
    std::cout << "close to exit: " << closeToExitMs << " ms" << std::endl;
    RecordProperty ("closeToExitMs", (int) closeToExitMs);
    EXPECT_LT (closeToExitMs, 5000);
}
