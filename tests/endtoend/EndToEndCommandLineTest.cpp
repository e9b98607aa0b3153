#include "EndToEndWatch.h"

using privatedisplay::PrivateDisplay;
using privatedisplay::installed;

// The real application started with files on its command line, as a shell or a desktop's "Open
// with" starts it: the files are queued as LOAD queues them. Its status line and table are compared
// with the same panel built inside this test and given the same files through LOAD's way in.
TEST (EndToEnd, QueuesTheFilesGivenOnItsCommandLine)
{
    if (! installed ("xdotool") || ! installed ("Xvfb") || ! installed ("import"))
        GTEST_SKIP() << "needs xdotool, Xvfb and ImageMagick";

    testaudio::TempFolder home, scratch;
    const auto folder = home.get().getChildFile ("Music/Live set");
    ASSERT_TRUE (folder.createDirectory());
    const auto second = juce::String::fromUTF8 ("\xc3\xbcn\xc3\xaf tw\xc3\xb6.wav");
    ASSERT_TRUE (paneltest::writeSine (scratch, "one.wav", 1.5, -9.0).copyFileTo (folder.getChildFile ("one.wav")));
    ASSERT_TRUE (paneltest::writeSine (scratch, "two.wav", 1.5, -24.0).copyFileTo (folder.getChildFile (second)));
    const juce::StringArray paths { folder.getChildFile ("one.wav").getFullPathName(),
                                    folder.getChildFile (second).getFullPathName(),
                                    folder.getChildFile ("not there.wav").getFullPathName() };

    const auto expected = endtoend::measuredReference (scratch, paths, "3 files measured.");

    PrivateDisplay display;
    ASSERT_TRUE (display.getName().isNotEmpty()) << "no display of its own";
    ASSERT_TRUE (home.get().getChildFile (".config/OrvaneAudio/tonnika.firstrun").create());

    // Started from inside the folder: the first path is relative to it, as a shell gives it; the
    // others are whole, as a desktop gives them; the last does not exist.
    juce::StringArray command { "env", "-C", folder.getFullPathName() };
    command.addArray (display.applicationCommand (home.get()));
    command.addArray ({ "one.wav", paths[1], paths[2] });
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (command, 0));
    struct KillOnExit { juce::ChildProcess& process; ~KillOnExit() { process.kill(); } } killApp { app };

    const auto window = display.waitForWindow ("^Tonnika Offline$", 60000);
    ASSERT_TRUE (window.isNotEmpty()) << display.missingWindow (app, home.get());

    // As with LOAD, the folder of the first file becomes the last folder.
    endtoend::expectTheWindowShows (display, window, expected,
                                    juce::File (TONNIKA_BINARY_DIR).getChildFile ("panel-command-line.png"), home.get(),
                                    folder.getFullPathName());
}
