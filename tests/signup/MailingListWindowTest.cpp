#include "FakeSignUpServer.h"

#include "signup/MailingListWindow.h"
#include "signup/SignUpThreads.h"
#include "style/Palette.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    // Stands in for the main panel, which owns the window it opens.
    struct Panel : juce::Component
    {
        Panel() { setSize (1000, 520); }
        std::unique_ptr<MailingListWindow> signUpWindow;
    };

    SignUpTarget unreachable()
    {
        auto target = SignUpTarget::forHost ("lists.example.org");
        target.endpoint = "http://127.0.0.1:" + juce::String (closedPort()) + "/subscribe";
        return target;
    }

    bool openedOnFirstRun (Panel& panel, const juce::File& appData, SignUpTarget target = unreachable())
    {
        return MailingListWindow::showIfFirstRun (panel, panel.signUpWindow, appData, std::move (target));
    }
}

TEST (FirstRunMarker, LivesInTheSettingsFolder)
{
    ScratchFolder appData;
    const auto marker = firstRunMarker::markerFile (appData.folder);

    EXPECT_EQ (marker, appData.folder.getChildFile ("OrvaneAudio/tonnika.firstrun"));
    EXPECT_TRUE (marker.getParentDirectory().isDirectory());
    EXPECT_EQ (firstRunMarker::markerFile ({}), juce::File());
    EXPECT_EQ (firstRunMarker::applicationDataFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

    // Local time with milliseconds and the offset from UTC, then CR LF.
    const auto text = firstRunMarker::markerText (juce::Time (2024, 0, 2, 3, 4, 5, 6, true));
    EXPECT_TRUE (std::regex_match (text.toStdString(),
                                   std::regex (R"(2024-01-02T03:04:05\.006(Z|[+-]\d\d:\d\d)\r\n)")))
        << text;
}

TEST (MailingListWindow, OpensOnTheFirstRunOnly)
{
    ScratchFolder appData;
    const auto marker = appData.folder.getChildFile ("OrvaneAudio/tonnika.firstrun");

    {
        Panel panel;
        ASSERT_TRUE (openedOnFirstRun (panel, appData.folder));
        auto& window = *panel.signUpWindow;

        // The marker is already there while the window shows.
        EXPECT_TRUE (marker.existsAsFile());
        EXPECT_TRUE (marker.loadFileAsString().endsWith ("\r\n"));
        EXPECT_TRUE (window.isShowing());
        EXPECT_EQ (window.getName(), "Tonnika");
        EXPECT_EQ (window.getBounds().getWidth(), 460);
        EXPECT_EQ (window.getBounds().getHeight(), 330);
        EXPECT_EQ (window.getTitleBarHeight(), 26);
        EXPECT_FALSE (window.isUsingNativeTitleBar());
        EXPECT_FALSE (window.isResizable());
        EXPECT_EQ (window.getBackgroundColour(), palette::windowBackground);
        EXPECT_EQ (window.getContentComponent(), &window.getScreen());
    }

    Panel second;
    EXPECT_FALSE (openedOnFirstRun (second, appData.folder));
    EXPECT_EQ (second.signUpWindow, nullptr);

    // Deleting the marker offers the list again at the next start.
    ASSERT_TRUE (marker.deleteFile());
    Panel third;
    EXPECT_TRUE (openedOnFirstRun (third, appData.folder));
}

TEST (MailingListWindow, AMarkerThatCannotBeAFileStillShowsTheWindowEachTime)
{
    ScratchFolder appData;
    const auto marker = appData.folder.getChildFile ("OrvaneAudio/tonnika.firstrun");
    ASSERT_TRUE (marker.createDirectory());

    for (int run = 0; run < 2; ++run)
    {
        Panel panel;
        EXPECT_TRUE (openedOnFirstRun (panel, appData.folder));
        EXPECT_TRUE (marker.isDirectory());
    }

    // No folder for the marker at all: "OrvaneAudio" is a file.
    ScratchFolder blocked;
    ASSERT_TRUE (blocked.folder.getChildFile ("OrvaneAudio").replaceWithText ("x"));

    for (int run = 0; run < 2; ++run)
    {
        Panel panel;
        EXPECT_TRUE (openedOnFirstRun (panel, blocked.folder));
    }
}

TEST (MailingListWindow, TheCloseButtonRemovesTheWindowLater)
{
    ScratchFolder appData;
    Panel panel;
    ASSERT_TRUE (openedOnFirstRun (panel, appData.folder));

    panel.signUpWindow->closeButtonPressed();
    EXPECT_NE (panel.signUpWindow, nullptr);   // never deleted inside its own callback
    EXPECT_TRUE (pumpUntil ([&] { return panel.signUpWindow == nullptr; }, 5000));

    // The panel may be gone before the deferred delete runs.
    ScratchFolder again;
    auto doomed = std::make_unique<Panel>();
    ASSERT_TRUE (openedOnFirstRun (*doomed, again.folder));
    doomed->signUpWindow->closeButtonPressed();
    doomed.reset();
    pumpFor (100);
}

TEST (MailingListWindow, ClosingRightAfterSignUpDropsTheResult)
{
    FakeSignUpServer server (answer (200, R"({"ok": true})", { { "delayMs", 300 } }));
    ASSERT_TRUE (server.isRunning());

    auto target = unreachable();
    target.endpoint = server.url();

    ScratchFolder appData;
    Panel panel;
    ASSERT_TRUE (openedOnFirstRun (panel, appData.folder, target));

    auto& screen = panel.signUpWindow->getScreen();
    screen.getAddressField().setText ("ann@example.com");
    screen.getSignUpButton().onClick();
    ASSERT_EQ (SignUpThreads::numRunning(), 1);

    panel.signUpWindow->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&] { return panel.signUpWindow == nullptr; }, 5000));

    // The request still arrives and its answer, delivered to a screen that is gone, is dropped.
    EXPECT_TRUE (pumpUntil ([&] { return server.requests().size() == 1; }, 10000));
    EXPECT_TRUE (pumpUntil ([] { return SignUpThreads::numRunning() == 0; }, 10000));
    pumpFor (100);
}

TEST (MailingListWindow, TheWebAddressLineOpensTheMakersSite)
{
    // A stand-in browser first on the PATH records what it was asked to open.
    ScratchFolder bin;
    const auto opened = bin.folder.getChildFile ("opened.txt");
    const auto browser = bin.folder.getChildFile ("xdg-open");
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\necho \"$1\" >> '" + opened.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (bin.folder.getFullPathName() + ":" + path).toRawUTF8(), 1);

    ScratchFolder appData;
    Panel panel;
    ASSERT_TRUE (openedOnFirstRun (panel, appData.folder));
    auto& screen = panel.signUpWindow->getScreen();

    // Away from where the other tests' windows open, in case they run at the same time.
    panel.signUpWindow->setTopLeftPosition (1420, 40);
    panel.signUpWindow->toFront (true);
    pumpUntil ([&] { return panel.signUpWindow->isActiveWindow(); }, 3000);
    pumpFor (300);

    // Windows of the tests running beside this one share the display: the window is raised above
    // them right before each click.
    const auto windowId = juce::String ((juce::uint64) (juce::pointer_sized_uint) panel.signUpWindow->getWindowHandle());
    const auto click = [&windowId] (juce::Point<int> at)
    {
        juce::ChildProcess xdotool;
        xdotool.start (juce::StringArray { "xdotool", "windowraise", windowId,
                                           "mousemove", juce::String (at.x), juce::String (at.y),
                                           "sleep", "0.2", "click", "1" });
        xdotool.waitForProcessToFinish (5000);
        pumpFor (300);
    };

    // The window manager may still be placing the window, and a window of a test running beside
    // this one may have come over it: bring it to the front and try the click a few times.
    for (int attempt = 0; attempt < 4 && ! opened.existsAsFile(); ++attempt)
    {
        panel.signUpWindow->toFront (true);
        pumpUntil ([&] { return panel.signUpWindow->isActiveWindow(); }, 1000);
        click (screen.localPointToGlobal (screen.getLink().getBounds().getCentre()));
        pumpUntil ([&] { return opened.existsAsFile(); }, 5000);
    }

    EXPECT_TRUE (opened.existsAsFile());
    EXPECT_EQ (screen.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Elsewhere on the card (its margin, where no child takes the click): nothing more opens.
    click (screen.localPointToGlobal (mailingListLayout (screen.getWidth(), screen.getHeight()).card.getPosition() + juce::Point<int> (12, 200)));
    pumpUntil ([&] { return screen.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor); }, 5000);
    EXPECT_EQ (screen.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    pumpFor (500);
    setenv ("PATH", path.toRawUTF8(), 1);

    EXPECT_EQ (opened.loadFileAsString(), "https://lists.example.org/\n");
}
