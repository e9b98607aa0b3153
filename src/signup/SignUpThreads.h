#pragma once

#include "signup/SignUpRequest.h"

#include <functional>

// The sign-up requests under way, each on a detached thread of its own.
//
// A finished request hands its result to the message thread, unless the application is
// quitting: when the framework shuts down (its DeletedAtShutdown pass, after the windows are
// gone and before the message loop is deleted) every transfer still running is aborted, nothing
// more is posted, and the shutdown waits at most a moment for the threads to leave libcurl, so
// quitting never waits for a time-out and nothing touches a screen or a message loop that is gone.
class SignUpThreads
{
public:
    using Delivery = std::function<void (const SignUpResult&)>;

    // Call on the message thread. deliver runs later on the message thread with the outcome.
    // Returns false, and never calls deliver, when no thread could be started.
    static bool start (juce::String endpoint, juce::String jsonBody, SignUpRequest::Options,
                       Delivery deliver);

    // How many requests are still running (for tests and diagnostics).
    static int numRunning();

    // The longest the shutdown waits for aborted threads to leave libcurl.
    static constexpr int shutdownWaitMs = 2000;
};
