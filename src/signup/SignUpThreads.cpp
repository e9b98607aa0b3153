/*
 * Runs each sign-up request on a detached thread and posts its result back to the message thread.
 * All threads share one Gate, made on first use along with a DeletedAtShutdown hook that holds it.
 * start() counts a thread in; run() registers its request, performs it, unregisters it, posts the
 * result only while the gate is open and counts itself out. The hook's destructor closes the gate,
 * aborts each registered transfer and waits a bounded time for the count to reach zero.
 */
#include "signup/SignUpThreads.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace
{
    // Shared by the message thread and every sign-up thread; a thread keeps it alive for as long
    // as it runs, so an abandoned thread never reaches freed memory.
    struct Gate
    {
        std::mutex lock;
        std::condition_variable idle;
        bool closed = false;
        int running = 0;
        // Requests that are registered for perform() so the shutdown can abort them; entries are
        // added and removed only under the lock.
        std::set<SignUpRequest*> transfers;
    };

    class ShutdownHook;
    ShutdownHook* currentHook = nullptr;   // message thread only

    class ShutdownHook : public juce::DeletedAtShutdown
    {
    public:
        ShutdownHook() : gate (std::make_shared<Gate>()) {}

        ~ShutdownHook() override
        {
            std::unique_lock<std::mutex> hold (gate->lock);
            gate->closed = true;

            for (auto* transfer : gate->transfers)
                transfer->abort();

            // wait_for releases the lock while it waits, so finishing threads can decrement
            // running; it returns at zero or after shutdownWaitMs.
            gate->idle.wait_for (hold, std::chrono::milliseconds (SignUpThreads::shutdownWaitMs),
                                 [this] { return gate->running == 0; });

            currentHook = nullptr;
        }

        const std::shared_ptr<Gate> gate;
    };

    std::shared_ptr<Gate> openGate()
    {
        if (currentHook == nullptr)
            currentHook = new ShutdownHook();

        return currentHook->gate;
    }

    struct Job
    {
        juce::String endpoint, body;
        SignUpRequest::Options options;
        SignUpThreads::Delivery deliver;
    };

    void run (std::shared_ptr<Gate> gate, std::unique_ptr<Job> job)
    {
        {
            // The request lives in this inner scope, so it is destroyed before running drops,
            // within the time the shutdown waits.
            SignUpRequest request (job->endpoint, job->body, job->options);
            bool go = false;

            {
                const std::lock_guard<std::mutex> hold (gate->lock);

                if (! gate->closed)
                {
                    gate->transfers.insert (&request);
                    go = true;
                }
            }

            // A closed gate yields an empty result with status 0, and since closed is never reset
            // it is never delivered.
            const auto result = go ? request.perform() : SignUpResult {};

            const std::lock_guard<std::mutex> hold (gate->lock);
            gate->transfers.erase (&request);

            // The message loop exists for as long as the gate is open: it is closed before the
            // message manager is deleted, under this same lock.
            if (! gate->closed)
                juce::MessageManager::callAsync ([deliver = std::move (job->deliver), result] { deliver (result); });
        }

        job.reset();

        const std::lock_guard<std::mutex> hold (gate->lock);
        --gate->running;
        gate->idle.notify_all();
    }
}

bool SignUpThreads::start (juce::String endpoint, juce::String jsonBody, SignUpRequest::Options options,
                           Delivery deliver)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto gate = openGate();
    auto job = std::make_unique<Job>();
    job->endpoint = std::move (endpoint);
    job->body = std::move (jsonBody);
    job->options = std::move (options);
    job->deliver = std::move (deliver);

    {
        const std::lock_guard<std::mutex> hold (gate->lock);

        if (gate->closed)
            return false;

        // Counted before the thread exists, so a shutdown that comes in between still waits for
        // it.
        ++gate->running;
    }

    try
    {
        std::thread (run, gate, std::move (job)).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        // Thread creation failed: the count is undone and deliver is never called.
        const std::lock_guard<std::mutex> hold (gate->lock);
        --gate->running;
        return false;
    }
}

int SignUpThreads::numRunning()
{
    if (currentHook == nullptr)
        return 0;

    const std::lock_guard<std::mutex> hold (currentHook->gate->lock);
    return currentHook->gate->running;
}
