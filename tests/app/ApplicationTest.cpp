// The real application, started as its own process under the test's X display.
#include "support/ChildArguments.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    const juce::String appPath = juce::String (TONNIKA_BINARY_DIR) + "/TonnikaOffline";

    // Starts the application with its own HOME, so it never touches the real user's settings.
    struct RunningApp
    {
        RunningApp (const juce::File& home, const juce::StringArray& args, bool withDisplay = true)
        {
            const ChildArguments command (appPath, args);
            const auto homePath = home.getFullPathName().toStdString();
            const auto errFile = home.getChildFile ("stderr.txt").getFullPathName().toStdString();
            pid = fork();
            if (pid == 0)
            {
                setenv ("HOME", homePath.c_str(), 1);
                unsetenv ("XDG_CONFIG_HOME");
                if (! withDisplay)
                    unsetenv ("DISPLAY");
                const int fd = open (errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2 (fd, 2);
                execv (command.program(), command.argv());
                _exit (127);
            }
        }

        ~RunningApp()
        {
            if (pid > 0 && ! finished)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        // Waits up to timeoutMs for the process to end; returns its wait status or -1.
        int waitForExit (int timeoutMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            while (juce::Time::getMillisecondCounter() < end)
            {
                int status = 0;
                if (waitpid (pid, &status, WNOHANG) == pid)
                {
                    finished = true;
                    return status;
                }
                juce::Thread::sleep (20);
            }
            return -1;
        }

        pid_t pid = -1;
        bool finished = false;
    };

    juce::String commandOutput (const juce::StringArray& command)
    {
        juce::ChildProcess p;
        if (! p.start (command, juce::ChildProcess::wantStdOut))
            return {};
        auto out = p.readAllProcessOutput();
        p.waitForProcessToFinish (5000);
        return out.trim();
    }

    // The visible top-level windows of one process with exactly this title. Other tests may have
    // windows of the same name open on the same display at the same time.
    juce::StringArray findWindows (pid_t pid, const juce::String& title, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        do
        {
            auto ids = juce::StringArray::fromLines (commandOutput ({ "xdotool", "search", "--all", "--onlyvisible",
                                                                      "--pid", juce::String (pid),
                                                                      "--name", "^" + title + "$" }));
            ids.removeEmptyStrings();
            if (! ids.isEmpty())
                return ids;
            juce::Thread::sleep (100);
        } while (juce::Time::getMillisecondCounter() < end);
        return {};
    }

    // What a desktop's close button does: a WM_DELETE_WINDOW message to the window.
    bool sendCloseRequest (unsigned long windowId)
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = windowId;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", True);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, windowId, False, NoEventMask, &event);
        XFlush (display);
        XCloseDisplay (display);
        return true;
    }

    // A desktop's window manager creates these atoms; the framework only announces the close
    // protocol when they already exist, so make sure they do, also on a bare X server. The
    // connection stays open: a bare server forgets its atoms when its last client leaves.
    Display* internWindowManagerAtoms()
    {
        Display* display = XOpenDisplay (nullptr);
        if (display != nullptr)
        {
            XInternAtom (display, "WM_PROTOCOLS", False);
            XInternAtom (display, "WM_DELETE_WINDOW", False);
            XInternAtom (display, "WM_TAKE_FOCUS", False);
            XInternAtom (display, "_MOTIF_WM_HINTS", False);
            XSync (display, False);
        }
        return display;
    }
}

TEST (Application, StartsWithOneWindowAndQuitsWhenClosed)
{
    testaudio::TempFolder home;
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run this test under xvfb-run";

    std::unique_ptr<Display, int (*) (Display*)> keepAtoms (internWindowManagerAtoms(), XCloseDisplay);
    ASSERT_NE (keepAtoms, nullptr);
    RunningApp app (home.get(), {});
    const auto windows = findWindows (app.pid, "Tonnika Offline", 20000);
    ASSERT_EQ (windows.size(), 1) << "expected one top-level window titled Tonnika Offline";
    const auto windowId = (unsigned long) windows[0].getLargeIntValue();

    // The window is mapped before it takes the panel's size; on a busy machine the window manager
    // may not have applied that size yet when the window is first seen.
    juce::String geometry;
    for (const auto giveUp = juce::Time::getMillisecondCounter() + 10000; juce::Time::getMillisecondCounter() < giveUp;
         juce::Thread::sleep (50))
        if ((geometry = commandOutput ({ "xdotool", "getwindowgeometry", windows[0] })).contains ("Geometry: 1000x520"))
            break;
    EXPECT_TRUE (geometry.contains ("Geometry: 1000x520")) << geometry;

    // Minimise and close only: no maximise, no resizing (the Motif hints' function bits).
    const auto motif = commandOutput ({ "xprop", "-id", windows[0], "_MOTIF_WM_HINTS" });
    auto values = juce::StringArray::fromTokens (motif.fromFirstOccurrenceOf ("=", false, false), ",", {});
    values.trim();
    ASSERT_GE (values.size(), 2) << motif;
    const auto functions = values[1].getHexValue32();
    enum { resize = 0x2, move = 0x4, minimise = 0x8, maximise = 0x10, close = 0x20 };
    EXPECT_EQ (functions & (resize | maximise), 0) << motif;
    EXPECT_EQ (functions & (minimise | close), minimise | close) << motif;

    // Let it settle, then look at it as a user would.
    juce::Thread::sleep (1500);
    const auto shot = juce::File (TONNIKA_BINARY_DIR).getChildFile ("application-started.png");
    shot.deleteFile();
    testaudio::run ("import -window root \"" + shot.getFullPathName() + "\"");
    EXPECT_TRUE (shot.existsAsFile()) << "screenshot missing";

    // The first start offers the mailing list once, in a window of its own, and leaves its marker.
    EXPECT_EQ (findWindows (app.pid, "Tonnika", 10000).size(), 1);
    EXPECT_TRUE (home.getFile (".config/OrvaneAudio/tonnika.firstrun").existsAsFile());

    ASSERT_TRUE (sendCloseRequest (windowId));
    const auto status = app.waitForExit (10000);
    ASSERT_NE (status, -1) << "the application did not quit within 10 s of its window being closed";
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), 0);
}

TEST (Application, ASecondStartDoesNotOfferTheMailingListAgain)
{
    testaudio::TempFolder home;
    std::unique_ptr<Display, int (*) (Display*)> keepAtoms (internWindowManagerAtoms(), XCloseDisplay);
    ASSERT_NE (keepAtoms, nullptr);
    ASSERT_TRUE (home.getFile (".config/OrvaneAudio/tonnika.firstrun").create());

    RunningApp app (home.get(), {});
    const auto windows = findWindows (app.pid, "Tonnika Offline", 20000);
    ASSERT_EQ (windows.size(), 1);
    juce::Thread::sleep (1500); // several timer ticks: the offer would have opened by now
    EXPECT_TRUE (findWindows (app.pid, "Tonnika", 0).isEmpty());

    ASSERT_TRUE (sendCloseRequest ((unsigned long) windows[0].getLargeIntValue()));
    const auto status = app.waitForExit (10000);
    ASSERT_NE (status, -1);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

TEST (Application, WithoutADisplayPrintsOneClearLineAndFails)
{
    testaudio::TempFolder home;
    RunningApp app (home.get(), {}, false);
    const auto status = app.waitForExit (10000);
    ASSERT_NE (status, -1) << "the application hung without a display";
    ASSERT_TRUE (WIFEXITED (status)) << "crashed with signal " << WTERMSIG (status);
    EXPECT_NE (WEXITSTATUS (status), 0);

    const auto errors = juce::StringArray::fromLines (home.getFile ("stderr.txt").loadFileAsString().trim());
    ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
    EXPECT_TRUE (errors[0].containsIgnoreCase ("display")) << errors[0];
}
