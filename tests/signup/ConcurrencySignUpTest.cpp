#include "FakeSignUpServer.h"

#include "signup/MailingListScreen.h"
#include "signup/SignUpThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// Sign-up requests run on threads of their own and hand their outcome to the message thread.
// These run many at once, against screens that go away mid-request and a process that quits
// mid-request, so that the thread sanitizer sees every hand-over.
namespace
{
    const char* const endpointsVariable = "TONNIKA_SIGNUP_CONCURRENCY_ENDPOINTS";

    SignUpTarget targetAt (const juce::String& endpoint, int timeoutMs)
    {
        auto target = SignUpTarget::forHost ("lists.example.org");
        target.endpoint = endpoint;
        target.request.timeoutMs = timeoutMs;
        return target;
    }

    std::unique_ptr<MailingListScreen> signingUp (const juce::String& endpoint, int timeoutMs, int n)
    {
        auto screen = std::make_unique<MailingListScreen> (targetAt (endpoint, timeoutMs));
        screen->getAddressField().setText ("reader" + juce::String (n) + "@example.com");
        screen->signUp();
        return screen;
    }
}

TEST (ConcurrencySignUp, ManyRequestsWhileScreensComeAndGo)
{
    FakeSignUpServer answering (answer (200, "{}", { { "delayMs", 30 } }));
    FakeSignUpServer refusing (answer (400, R"({"error": "Already signed up."})", { { "delayMs", 10 } }));
    FakeSignUpServer silent (answer (200, {}, { { "mode", "silent" } }));
    ASSERT_TRUE (answering.isRunning() && refusing.isRunning() && silent.isRunning());

    struct Kept
    {
        std::unique_ptr<MailingListScreen> screen;
        juce::String expected;
    };
    std::vector<Kept> kept;
    std::vector<std::unique_ptr<MailingListScreen>> dropped;

    for (int i = 0; i < 12; ++i)
    {
        const auto which = i % 3;
        const auto& server = which == 0 ? answering : which == 1 ? refusing : silent;
        auto screen = signingUp (server.url(), 1500, i);
        const juce::String expected = which == 0 ? "Almost there. Check your email to confirm."
                                    : which == 1 ? "Already signed up."
                                                 : "Could not reach the server.\nPlease check your connection.";
        // Every other screen goes while its request is under way: its outcome must find nothing.
        if (i % 2 == 0)
            kept.push_back ({ std::move (screen), expected });
        else
            dropped.push_back (std::move (screen));
        pumpFor (5);
    }
    dropped.clear();

    EXPECT_GT (SignUpThreads::numRunning(), 0);
    ASSERT_TRUE (pumpUntil ([] { return SignUpThreads::numRunning() == 0; }, 20000))
        << SignUpThreads::numRunning() << " requests still running";
    ASSERT_TRUE (messagepump::pumpPosted());   // the outcomes the requests posted before they ended

    for (auto& k : kept)
        EXPECT_EQ (k.screen->getStatusLine().getText(), k.expected);
    EXPECT_EQ (answering.requests().size(), 4);
    EXPECT_EQ (refusing.requests().size(), 4);
}

// Run as a separate process by the test below: several requests under way, some about to be
// answered, some never, when the process quits the way the application does.
TEST (ConcurrencySignUp, QuitHelperProcess)
{
    const auto endpoints = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (endpointsVariable, {}),
                                                          " ", {});
    if (endpoints.isEmpty())
        GTEST_SKIP() << "run by ConcurrencySignUp.QuitWhileManyRequestsRun";

    std::vector<std::unique_ptr<MailingListScreen>> screens;
    for (int i = 0; i < 8; ++i)
        screens.push_back (signingUp (endpoints[i % endpoints.size()], 15000, i));
    pumpFor (150);
    ASSERT_GT (SignUpThreads::numRunning(), 0);

    // Half the screens go first, as windows do; the rest stay until the process ends.
    screens.resize (4);
    std::cout << "quitting with " << SignUpThreads::numRunning() << " running" << std::endl;
}

TEST (ConcurrencySignUp, QuitWhileManyRequestsRun)
{
    FakeSignUpServer slow (answer (200, "{}", { { "delayMs", 120 } }));
    FakeSignUpServer silent (answer (200, {}, { { "mode", "silent" } }));
    ASSERT_TRUE (slow.isRunning() && silent.isRunning());

    setenv (endpointsVariable, (slow.url() + " " + silent.url()).toRawUTF8(), 1);
    juce::ChildProcess helper;
    const auto started = helper.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_filter=ConcurrencySignUp.QuitHelperProcess" });
    unsetenv (endpointsVariable);
    ASSERT_TRUE (started);

    const auto output = helper.readAllProcessOutput();
    ASSERT_TRUE (helper.waitForProcessToFinish (60000));
    EXPECT_EQ (helper.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("quitting with")) << output;
}
