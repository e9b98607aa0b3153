#include "PanelTestHelpers.h"

#include "app/AppSettings.h"
#include "panel/MainComponent.h"

#include <gtest/gtest.h>

using paneltest::pumpUntil;

// The real application, driven from outside as a user would: LOAD, pick three files in the
// native dialog, wait for the measurement. The application runs with HOME in a temporary folder.
//
// The application is watched through screenshots: its status line and its table are compared with
// the same panel built inside this test and given the same three files.
namespace
{
    juce::String runAndRead (const juce::StringArray& args, int timeoutMs = 30000)
    {
        juce::ChildProcess p;
        if (! p.start (args, juce::ChildProcess::wantStdOut))
            return {};
        auto out = p.readAllProcessOutput();
        p.waitForProcessToFinish (timeoutMs);
        return out.trim();
    }

    // Waits for a window whose name matches `pattern` exactly; returns its id or "".
    juce::String waitForWindow (const juce::String& pattern)
    {
        return runAndRead ({ "timeout", "30", "xdotool", "search", "--sync", "--name", pattern }).upToFirstOccurrenceOf ("\n", false, false);
    }

    juce::Image screenshotOf (const juce::String& windowId, const juce::File& png)
    {
        png.deleteFile();
        runAndRead ({ "import", "-window", windowId, png.getFullPathName() });
        return juce::ImageFileFormat::loadFrom (png);
    }

    // Mean absolute difference per channel over `area`, or a large number when sizes differ.
    double difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        if (! a.isValid() || ! b.isValid() || ! a.getBounds().contains (area) || ! b.getBounds().contains (area))
            return 1.0e9;
        double sum = 0.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                     + std::abs (p.getBlue() - q.getBlue());
            }
        return sum / (3.0 * area.getWidth() * area.getHeight());
    }
}

TEST (EndToEnd, LoadThreeFilesThroughTheNativeDialog)
{
    if (runAndRead ({ "which", "zenity" }).isEmpty() || runAndRead ({ "which", "xdotool" }).isEmpty())
        GTEST_SKIP() << "needs zenity and xdotool";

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

    // The reference: the same panel in this process, with the same files.
    MainComponent reference (scratch.getFile ("settings.json"));
    reference.setSize (1000, 520);
    const auto idleStatus = reference.createComponentSnapshot (reference.getLocalBounds(), true, 1.0f);
    reference.enqueuePaths (paths);
    ASSERT_TRUE (pumpUntil ([&] { return reference.getStatusLabel().getText() == "3 files measured."; }, 60000));
    reference.repaint();
    const auto expected = reference.createComponentSnapshot (reference.getLocalBounds(), true, 1.0f);
    const juce::Rectangle<int> statusArea (54, 468, 220, 22), tableArea (54, 112, 892, 326);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start ({ "env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.get().getFullPathName(),
                              juce::String (TONNIKA_BINARY_DIR) + "/TonnikaOffline" }, 0));

    const auto window = waitForWindow ("^Tonnika Offline$");
    ASSERT_TRUE (window.isNotEmpty());
    paneltest::pump (1000); // first tick and first paint

    const auto screenshot = juce::File (TONNIKA_BINARY_DIR).getChildFile ("panel-end-to-end.png");
    const auto before = screenshotOf (window, screenshot);
    ASSERT_EQ (before.getBounds(), juce::Rectangle<int> (0, 0, 1000, 520)) << "the window is not at Medium";
    // The comparison can tell the two states apart.
    EXPECT_LT (difference (before, idleStatus, statusArea), 1.0);
    EXPECT_GT (difference (before, expected, statusArea), 1.0);

    // LOAD sits at 54, 80 (74 x 22).
    runAndRead ({ "xdotool", "mousemove", "--window", window, "91", "91", "click", "1" });
    const auto dialog = waitForWindow ("^Choose audio files to measure$");
    ASSERT_TRUE (dialog.isNotEmpty());
    paneltest::pump (2500); // let the dialog list the folder
    runAndRead ({ "xdotool", "windowfocus", "--sync", dialog });
    runAndRead ({ "xdotool", "key", "--window", dialog, "ctrl+a" });
    paneltest::pump (300);
    runAndRead ({ "xdotool", "key", "--window", dialog, "Return" });

    juce::Image after;
    const auto measured = pumpUntil ([&]
    {
        paneltest::pump (300);
        after = screenshotOf (window, screenshot);
        return difference (after, expected, statusArea) < 1.0;
    }, 60000);

    app.kill();

    EXPECT_TRUE (measured) << "the status never read \"3 files measured.\"";
    EXPECT_LT (difference (after, expected, tableArea), 1.0) << "the rows differ from the reference";
    EXPECT_EQ (AppSettings::load (AppSettings::settingsFile (home.get().getChildFile (".config"))).lastFolder,
               music.getFullPathName());
}
