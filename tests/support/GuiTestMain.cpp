#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// GUI tests run on the process's main thread, which is the message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
