#include "panel/StartFolder.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

// HOME is a temporary folder in these tests (IsolatedHome).
TEST (StartFolder, LastFolderThenMusicThenHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto music = home.getChildFile ("Music");
    music.deleteRecursively();

    testaudio::TempFolder last;
    EXPECT_EQ (chooseStartFolder (last.get().getFullPathName()), last.get());
    EXPECT_EQ (chooseStartFolder (""), home);
    EXPECT_EQ (chooseStartFolder ("relative/path"), home);

    ASSERT_TRUE (music.createDirectory());
    EXPECT_EQ (chooseStartFolder (last.get().getChildFile ("gone").getFullPathName()), music);
    EXPECT_EQ (chooseStartFolder (""), music);
    music.deleteRecursively();
}
