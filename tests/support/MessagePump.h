#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

#if ! JUCE_MODAL_LOOPS_PERMITTED
// The framework's own step of its message loop. MessageManager::runDispatchLoopUntil is built on
// it but exists only where modal loops are permitted, which this build does not ask for.
namespace juce::detail { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
#endif

// Running the message loop from a test on the message thread.
namespace messagepump
{
    // Dispatches messages for `milliseconds`.
    inline void pumpFor (int milliseconds)
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
       #else
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        do
        {
            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        while (juce::Time::getMillisecondCounterHiRes() < end);
       #endif
    }

    // Dispatches messages until `done` holds or `timeoutMs` has passed; returns whether it held.
    inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;
            pumpFor (10);
        }
        return true;
    }

    // Dispatches messages until everything posted before the call has been handled (the loop
    // handles posted messages in the order they came), or `timeoutMs` has passed; returns whether
    // it got there. What a click or a finished thread posted is then done, however busy the machine.
    inline bool pumpPosted (int timeoutMs = 10000)
    {
        const auto handled = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        return pumpUntil ([handled] { return *handled; }, timeoutMs);
    }
}
