#include "EndToEndWatch.h"

// The real application, driven from outside as a user would: LOAD, pick three files in the
// native dialog, wait for the measurement. The application runs with HOME in a temporary folder.
//
// The application is watched through screenshots: its status line and its table are compared with
// the same panel built inside this test and given the same three files.
using privatedisplay::PrivateDisplay;
using privatedisplay::difference;
using privatedisplay::installed;

TEST (EndToEnd, LoadThreeFilesThroughTheNativeDialog)
{
    if (! installed ("zenity") || ! installed ("xdotool") || ! installed ("Xvfb") || ! installed ("import"))
        GTEST_SKIP() << "needs zenity, xdotool, Xvfb and ImageMagick";

    testaudio::TempFolder home;
    const auto music = home.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    testaudio::TempFolder scratch;
    // In the dialog's order (by name), which is the order of the rows.
    juce::StringArray paths;
    for (auto [name, level] : { std::pair { "one.wav", -9.0 }, { "three.wav", 0.0 }, { "two.wav", -24.0 } })
    {
        auto written = paneltest::writeSine (scratch, name, 1.5, level);
        ASSERT_TRUE (written.copyFileTo (music.getChildFile (name)));
        paths.add (music.getChildFile (name).getFullPathName());
    }

    // The reference: the same panel in this process, before and after it is given the same files.
    const auto idleStatus = endtoend::measuredReference (scratch, {}, "No files loaded.");
    const auto expected = endtoend::measuredReference (scratch, paths, "3 files measured.");
    using endtoend::statusArea;

    PrivateDisplay display;
    ASSERT_TRUE (display.getName().isNotEmpty()) << "no display of its own";

    // A returning user, so the one-time sign-up offer does not cover the panel.
    ASSERT_TRUE (home.get().getChildFile (".config/OrvaneAudio/tonnika.firstrun").create());

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (display.applicationCommand (home.get()), 0));
    struct KillOnExit { juce::ChildProcess& process; ~KillOnExit() { process.kill(); } } killApp { app };

    const auto window = display.waitForWindow ("^Tonnika Offline$", 60000);
    ASSERT_TRUE (window.isNotEmpty()) << display.missingWindow (app, home.get());

    // Mapped first, then sized and painted: photographed until it shows the idle status.
    const auto screenshot = juce::File (TONNIKA_BINARY_DIR).getChildFile ("panel-end-to-end.png");
    bool held = false;
    const auto before = display.screenshotWhen (window, screenshot, [&] (const juce::Image& i)
    {
        return i.getBounds() == juce::Rectangle<int> (0, 0, 1000, 520) && difference (i, idleStatus, statusArea) < 1.0;
    }, 30000, held);
    ASSERT_EQ (before.getBounds(), juce::Rectangle<int> (0, 0, 1000, 520)) << "the window is not at Medium";
    // The comparison can tell the two states apart.
    EXPECT_LT (difference (before, idleStatus, statusArea), 1.0);
    EXPECT_GT (difference (before, expected, statusArea), 1.0);

    // LOAD sits at 54, 80 (74 x 22).
    const auto dialog = display.openWindowWith ([&] { display.run ({ "xdotool", "mousemove", "--window", window, "91", "91", "click", "1" }); },
                                                "^Choose audio files to measure$");
    ASSERT_TRUE (dialog.isNotEmpty()) << "LOAD opened no dialog; the windows:\n" << display.windowNames();
    ASSERT_TRUE (display.chooseEveryFile (dialog, "^Choose audio files to measure$")) << "the file dialog stayed open";

    endtoend::expectTheWindowShows (display, window, expected, screenshot, home.get(), music.getFullPathName());
}
