#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Tests of pieces that use the message loop (timers, asynchronous calls) without any window: they
// run on the process's main thread, which is the message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI messages;
    return RUN_ALL_TESTS();
}
