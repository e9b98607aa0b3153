#include "reports/ReportTestSupport.h"

#include "help/HelpManual.h"
#include "help/HelpContainer.h"
#include "EndToEndWatch.h"
#include "support/PrivateDisplay.h"
#include "support/TestAudio.h"

// The real application, driven from outside as a user would, with HOME in a temporary folder:
// LOAD three files, PRINT OUT on the Loudness page and save it as PNG and text, REPORT on two
// rows of the Files page, then open Help and jump to its REPORTS section. What a user sees is
// photographed into the build folder.
namespace
{
    using privatedisplay::PrivateDisplay;

    juce::File buildFile (const juce::String& name)
    {
        return juce::File (TONNIKA_BINARY_DIR).getChildFile (name);
    }

    // The files in `folder` whose names end with `extension`, by name.
    juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& extension)
    {
        auto found = folder.findChildFiles (juce::File::findFiles, false, "*" + extension);
        found.sort();
        return found;
    }

    bool waitFor (const std::function<bool()>& done, int timeoutMs)
    {
        return messagepump::pumpUntil (done, timeoutMs);
    }

    // The sheet dims the whole panel: the paper at the top-left corner turns dark.
    bool sheetIsUp (const PrivateDisplay& display, const juce::String& window, const juce::String& shotName)
    {
        const auto shot = display.screenshotOf (window, buildFile (shotName));
        return shot.isValid() && shot.getPixelAt (4, 4).getBrightness() < 0.5f;
    }
}

TEST (ReportsEndToEnd, PrintOutReportAndHelpInTheRunningApplication)
{
    for (auto program : { "zenity", "xdotool", "Xvfb", "import", "openbox" })
        if (! privatedisplay::installed (program))
            GTEST_SKIP() << "needs zenity, xdotool, Xvfb, ImageMagick and openbox";

    testaudio::TempFolder home;
    const auto music = home.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    for (auto [name, level] : { std::pair { "one.wav", -9.0 }, { "three.wav", 0.0 }, { "two.wav", -24.0 } })
    {
        testaudio::Channels ch (2);
        testaudio::appendSine (ch, 48000.0, 4.0, 1000.0, testaudio::dbToGain (level));
        ASSERT_TRUE (testaudio::writeWav (music.getChildFile (name), ch, 48000.0));
    }
    // A returning user, so the one-time sign-up offer does not cover the panel.
    ASSERT_TRUE (home.get().getChildFile (".config/OrvaneAudio/tonnika.firstrun").create());

    // The desktop's opener, standing in: it notes every folder it is asked to open.
    const auto bin = home.get().getChildFile ("bin");
    const auto opened = home.get().getChildFile ("opened.txt");
    ASSERT_TRUE (bin.createDirectory());
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    PrivateDisplay display;
    ASSERT_TRUE (display.getName().isNotEmpty()) << "no display of its own";
    ASSERT_TRUE (display.startWindowManager());

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (display.applicationCommand (home.get(), { "PATH=" + bin.getFullPathName() + ":"
                                                                      + juce::SystemStats::getEnvironmentVariable ("PATH", {}) }), 0));
    struct KillOnExit { juce::ChildProcess& process; ~KillOnExit() { process.kill(); } } killApp { app };

    const auto window = display.waitForWindow ("^Tonnika Offline$", 60000);
    ASSERT_TRUE (window.isNotEmpty()) << display.missingWindow (app, home.get());
    bool held = false;
    display.screenshotWhen (window, buildFile ("reports-e2e-0-started.png"),
                            [] (const juce::Image& i) { return i.getBounds() == juce::Rectangle<int> (0, 0, 1000, 520); },
                            30000, held);
    ASSERT_TRUE (held) << "the window never took the Files page's size";

    const auto click = [&] (const juce::String& target, int x, int y, const juce::StringArray& extra = {})
    {
        juce::StringArray command { "xdotool", "mousemove", "--window", target, juce::String (x), juce::String (y) };
        command.addArray (extra.isEmpty() ? juce::StringArray { "click", "1" } : extra);
        display.run (command);
        messagepump::pumpFor (300);
    };
    const auto key = [&] (const juce::String& target, const juce::String& keys)
    {
        display.run ({ "xdotool", "key", "--window", target, keys });
        messagepump::pumpFor (300);
    };

    // LOAD (54, 80, 74 x 22) and take all three files in the dialog.
    const auto dialog = display.openWindowWith ([&] { click (window, 91, 91); }, "^Choose audio files to measure$");
    ASSERT_TRUE (dialog.isNotEmpty()) << "LOAD opened no dialog; the windows:\n" << display.windowNames();
    ASSERT_TRUE (display.chooseEveryFile (dialog, "^Choose audio files to measure$")) << "the file dialog stayed open";
    display.screenshotWhen (window, buildFile ("reports-e2e-1-files.png"),
                            [] (const juce::Image& i) { return endtoend::rowsShown (i) == 3; }, 60000, held);
    ASSERT_TRUE (held) << "the three rows never appeared";

    // Double-click the first row (one.wav): the Loudness page opens on it. PRINT OUT sits at
    // (54, 464, 94 x 20); the sheet opens once the file is measured.
    click (window, 200, 145, { "click", "--repeat", "2", "--delay", "80", "1" });
    messagepump::pumpFor (1000);
    ASSERT_TRUE (waitFor ([&]
    {
        click (window, 101, 474);
        return sheetIsUp (display, window, "reports-e2e-2-loudness-sheet.png");
    }, 30000)) << "PRINT OUT did not open the sheet";

    // On the 860 x 520 Loudness page the page is 720 x 460 at (70, 30): PNG, TEXT, CLOSE at
    // x 544, 620, 696, y 456, each 68 x 22.
    const auto printouts = home.get().getChildFile ("Documents/Orvane/Tonnika Printouts");
    // Presses a button of the sheet until the file it writes is there: a busy machine may lose
    // a click.
    const auto save = [&] (int x, const juce::String& kind, const juce::String& extension)
    {
        const auto written = [&]
        {
            for (auto& f : filesIn (printouts, extension))
                if (f.getFileName().startsWith ("Tonnika Offline " + kind + " "))
                    return true;
            return false;
        };
        for (int attempt = 0; attempt < 4 && ! written(); ++attempt)
        {
            click (window, x, 467);
            waitFor (written, 5000);
        }
        return written();
    };
    ASSERT_TRUE (save (578, "Full report", ".png")) << "no PNG";
    ASSERT_TRUE (save (654, "Full report", ".txt")) << "no text";
    ASSERT_EQ (filesIn (printouts, ".png").size(), 1);
    ASSERT_EQ (filesIn (printouts, ".txt").size(), 1);

    const auto loudnessPng = filesIn (printouts, ".png")[0];
    const auto loudnessText = filesIn (printouts, ".txt")[0];
    // "????-??-?? ??????", written so that no "??-" reads as a trigraph.
    const juce::String stamp ("????" "-??" "-??" " ??????");
    EXPECT_TRUE (loudnessPng.getFileName().matchesWildcard ("Tonnika Offline Full report " + stamp + ".png", false))
        << loudnessPng.getFileName();
    EXPECT_TRUE (loudnessText.getFileName().matchesWildcard ("Tonnika Offline Full report " + stamp + ".txt", false))
        << loudnessText.getFileName();
    const auto picture = juce::ImageFileFormat::loadFrom (loudnessPng);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 2160, 1380));
    const auto text = loudnessText.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Orvane\r\n"));
    EXPECT_TRUE (text.contains ("Tonnika Offline - Full report\r\n"));
    EXPECT_TRUE (text.contains ("\r\none.wav "));
    EXPECT_FALSE (text.contains ("two.wav"));

    // CLOSE, then the Files page through the page selector (678, 16, 104 x 24): up from Loudness.
    click (window, 730, 467);
    EXPECT_TRUE (waitFor ([&] { return ! sheetIsUp (display, window, "reports-e2e-3-closed.png"); }, 10000))
        << "CLOSE left the sheet up";
    // A busy machine may open the selector's menu after the keys meant for it: Escape closes a menu
    // left open before the next try.
    held = false;
    for (int attempt = 0; attempt < 3 && ! held; ++attempt)
    {
        if (attempt > 0)
            key (window, "Escape");
        click (window, 730, 28);
        key (window, "Up");
        key (window, "Return");
        display.screenshotWhen (window, buildFile ("reports-e2e-3-files.png"),
                                [] (const juce::Image& i) { return i.getBounds() == juce::Rectangle<int> (0, 0, 1000, 520); },
                                10000, held);
    }
    ASSERT_TRUE (held) << "the Files page did not come back";

    // Rows 3 and 1, picked in that order, then REPORT (862, 80, 84 x 22).
    click (window, 200, 189);
    click (window, 200, 145, { "keydown", "ctrl", "click", "1", "keyup", "ctrl" });
    click (window, 904, 91);
    ASSERT_TRUE (waitFor ([&] { return sheetIsUp (display, window, "reports-e2e-4-files-sheet.png"); }, 10000))
        << "REPORT did not open the sheet";

    // On the 1000 x 520 Files page the page is at (140, 30): PNG at x 614, TEXT at 690.
    ASSERT_TRUE (save (648, "Delivery check", ".png")) << filesIn (printouts, "").size() << " files";
    ASSERT_TRUE (save (724, "Delivery check", ".txt")) << filesIn (printouts, "").size() << " files";
    EXPECT_EQ (filesIn (printouts, ".png").size(), 2);
    EXPECT_EQ (filesIn (printouts, ".txt").size(), 2);
    juce::File deliveryText;
    for (auto& f : filesIn (printouts, ".txt"))
        if (f.getFileName().startsWith ("Tonnika Offline Delivery check "))
            deliveryText = f;
    ASSERT_TRUE (deliveryText.existsAsFile());
    const auto rows = juce::StringArray::fromLines (deliveryText.loadFileAsString());
    auto heading = rows.indexOf ("Standard   ITU-R BS.1770-5");
    ASSERT_GE (heading, 0);
    while (heading < rows.size() && ! rows[heading].startsWith ("File "))
        ++heading;
    ASSERT_LT (heading, rows.size()) << deliveryText.loadFileAsString();
    EXPECT_TRUE (rows[heading + 1].startsWith ("one.wav ")) << rows[heading + 1];
    EXPECT_TRUE (rows[heading + 2].startsWith ("two.wav ")) << rows[heading + 2];
    EXPECT_EQ (rows[heading + 3], "");
    for (auto& f : filesIn (printouts, ".png"))
    {
        if (f.getFileName().startsWith ("Tonnika Offline Delivery check "))
        {
            EXPECT_EQ (juce::ImageFileFormat::loadFrom (f).getBounds(), juce::Rectangle<int> (0, 0, 2160, 1380));
        }
    }

    // Every save opened the printouts folder (the opener runs a moment after the save).
    const auto openedFolderList = [&] { return juce::StringArray::fromLines (opened.loadFileAsString().trim()); };
    waitFor ([&] { return openedFolderList().size() >= 4; }, 10000);
    auto openedFolders = openedFolderList();
    EXPECT_GE (openedFolders.size(), 4);
    for (auto& folder : openedFolders)
        EXPECT_EQ (folder, printouts.getFullPathName());

    // CLOSE, then Help (924, 16, 46 x 24) and its Reports button, the eighth of ten across 660.
    click (window, 800, 467);
    const auto help = display.openWindowWith ([&] { click (window, 947, 28); }, "^Tonnika Offline .* Manual$");
    ASSERT_TRUE (help.isNotEmpty()) << "no help window";

    // The same jump made here, in a container of the same size, shows the same text.
    HelpContainer reference (helpmanual::text(), helpmanual::sections());
    reference.setSize (660, 700);
    const auto top = reference.createComponentSnapshot ({ 0, 0, 660, 700 });
    reference.jumpTo (7);
    const auto jumped = reference.createComponentSnapshot ({ 0, 0, 660, 700 });
    const juce::Rectangle<int> editorArea (0, 26, 640, 674);

    // The window is mapped before it has its size and its first paint: it is clicked once it
    // shows the manual's top.
    const auto shown = [&] (const juce::Image& reference)
    {
        return [&reference, editorArea] (const juce::Image& i)
        {
            return i.getBounds() == juce::Rectangle<int> (0, 0, 660, 700)
                && privatedisplay::difference (i, reference, editorArea) < 3.0;
        };
    };
    display.screenshotWhen (help, buildFile ("reports-e2e-5-help.png"), shown (top), 30000, held);
    ASSERT_TRUE (held) << "the help window never showed the manual's top at 660 x 700";
    // Clicked again should a busy machine lose the click.
    juce::Image helpShot;
    held = false;
    for (int attempt = 0; attempt < 3 && ! held; ++attempt)
    {
        click (help, 495, 13);
        helpShot = display.screenshotWhen (help, buildFile ("reports-e2e-5-help-reports.png"), shown (jumped), 10000, held);
    }
    ASSERT_EQ (helpShot.getBounds(), juce::Rectangle<int> (0, 0, 660, 700));
    EXPECT_LT (privatedisplay::difference (helpShot, jumped, editorArea), 3.0);
    EXPECT_GT (privatedisplay::difference (helpShot, top, editorArea), 3.0);
}
