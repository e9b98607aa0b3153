/*
 * Checks the order in which chooseStartFolder picks a folder: the remembered one if it exists,
 * else Music once it exists, else home; an empty or relative remembered path is passed over.
 */
#include "panel/StartFolder.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

TEST (StartFolder, LastFolderThenMusicThenHome)
{
    testaudio::TempFolder home, last;
    const auto music = home.getFile ("Music");

    EXPECT_EQ (chooseStartFolder (last.get().getFullPathName(), music, home.get()), last.get());
    EXPECT_EQ (chooseStartFolder ("", music, home.get()), home.get());
    EXPECT_EQ (chooseStartFolder ("relative/path", music, home.get()), home.get());

    ASSERT_TRUE (music.createDirectory());
    // A remembered folder that has gone falls through to Music, which now exists.
    EXPECT_EQ (chooseStartFolder (last.get().getChildFile ("gone").getFullPathName(), music, home.get()), music);
    EXPECT_EQ (chooseStartFolder ("", music, home.get()), music);
}
