#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Driving the real application from outside, as a user would: an X display of its own, the
// desktop's command-line tools to find, click and photograph windows, and comparison of pictures.
namespace privatedisplay
{
    // A display of its own, so that windows of tests running alongside cannot cover the
    // application's window while it is clicked and photographed.
    class PrivateDisplay
    {
    public:
        // `screen` is Xvfb's: width x height x depth.
        explicit PrivateDisplay (const juce::String& screen = "1920x1080x24")
        {
            // -noreset: an X server resets itself when its last client leaves, and turns away whoever
            // connects meanwhile; on a display without a window manager the application has been
            // seen to start right then and find no display.
            if (! server.start ({ "Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" },
                                juce::ChildProcess::wantStdOut))
                return;
            juce::String number;
            char c = 0;
            while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
                number += c;
            if (! number.containsOnly ("0123456789") || number.isEmpty())
                return;
            // Taken once a client gets through: on a busy machine the server has been seen to name
            // its display before the application could open it.
            name = ":" + number;
            for (const auto end = juce::Time::getMillisecondCounterHiRes() + 30000;
                 run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).isEmpty(); juce::Thread::sleep (100))
            {
                if (juce::Time::getMillisecondCounterHiRes() > end || ! server.isRunning())
                {
                    name.clear();
                    return;
                }
            }
        }

        ~PrivateDisplay()
        {
            windowManager.kill();
            server.kill();
        }

        // Starts openbox on the display, so windows are framed, focused and stacked as on a
        // desktop, and waits until it has taken the display (it names itself on the root window).
        // Returns false when it could not be started.
        // On a busy machine openbox has been seen to end at once: it is started again, a few times.
        bool startWindowManager (int timeoutMs = 30000)
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
            for (int attempt = 0; attempt < 3 && name.isNotEmpty(); ++attempt)
            {
                if (! windowManager.start ({ "env", "DISPLAY=" + name, "openbox" }, 0))
                    return false;
                while (windowManager.isRunning())
                {
                    if (run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"))
                        return true;
                    if (juce::Time::getMillisecondCounterHiRes() > end)
                        return false;
                    juce::Thread::sleep (100);
                }
            }
            return false;
        }

        const juce::String& getName() const { return name; }

        // Runs a command on this display and returns what it printed.
        juce::String run (const juce::StringArray& command, int timeoutMs = 40000) const
        {
            juce::StringArray args { "env", "DISPLAY=" + name };
            args.addArray (command);
            juce::ChildProcess p;
            if (! p.start (args, juce::ChildProcess::wantStdOut))
                return {};
            auto out = p.readAllProcessOutput();
            p.waitForProcessToFinish (timeoutMs);
            return out.trim();
        }

        // Waits for a window whose name matches `pattern`; returns its id or "".
        // A search can also come back empty when a window it looks at goes away under it (an
        // application starting up makes and drops windows of its own), so it is asked again.
        juce::String waitForWindow (const juce::String& pattern, int timeoutMs = 30000) const
        {
            const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
            for (;;)
            {
                const auto found = run ({ "xdotool", "search", "--name", pattern }).upToFirstOccurrenceOf ("\n", false, false);
                if (found.isNotEmpty() || juce::Time::getMillisecondCounterHiRes() > end)
                    return found;
                juce::Thread::sleep (100);
            }
        }

        // Does `action` (a click, a key) until a window whose name matches `pattern` opens, waiting
        // `timeoutMs` each time: a busy machine may lose a click, or take it before the application
        // answers clicks. Returns the window's id, or "".
        juce::String openWindowWith (const std::function<void()>& action, const juce::String& pattern,
                                     int attempts = 3, int timeoutMs = 15000) const
        {
            for (int attempt = 0; attempt < attempts; ++attempt)
            {
                action();
                const auto found = waitForWindow (pattern, timeoutMs);
                if (found.isNotEmpty())
                    return found;
            }
            return {};
        }

        // The names of the windows on the display, one a line, for a message when one is missing.
        juce::String windowNames() const
        {
            return run ({ "sh", "-c", "for w in $(xdotool search --name '.'); do xdotool getwindowname $w; done" });
        }

        // Why the application's window was not found: the windows there are while it runs, or how
        // it ended and what it said (see applicationCommand).
        juce::String missingWindow (juce::ChildProcess& app, const juce::File& home) const
        {
            if (app.isRunning())
                return "the application runs, its window not found among:\n" + windowNames();
            return "the application ended with status " + juce::String (app.getExitCode()) + ", saying:\n"
                 + home.getChildFile (applicationErrors).loadFileAsString();
        }

        // The command that starts the application on this display with `home` as its HOME, so
        // that it never touches the real user's settings, and `environment` ("NAME=value") besides.
        // What it writes to its standard error is kept in HOME for missingWindow.
        juce::StringArray applicationCommand (const juce::File& home, const juce::StringArray& environment = {}) const
        {
            juce::StringArray command { "env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.getFullPathName(), "DISPLAY=" + name };
            command.addArray (environment);
            command.addArray ({ "sh", "-c", juce::String ("exec \"$0\" \"$@\" 2>>\"$HOME/") + applicationErrors + "\"",
                                juce::String (TONNIKA_BINARY_DIR) + "/TonnikaOffline" });
            return command;
        }

        static constexpr const char* applicationErrors = "application-stderr.txt";

        juce::Image screenshotOf (const juce::String& windowId, const juce::File& png) const
        {
            png.deleteFile();
            run ({ "import", "-window", windowId, png.getFullPathName() });
            return juce::ImageFileFormat::loadFrom (png);
        }

        // Photographs the window until `holds` says yes of the picture or `timeoutMs` has passed,
        // running the test's message loop between pictures; returns the last picture. A window is
        // often shown before it has its size or its first paint, and a busy machine can take long
        // over either.
        juce::Image screenshotWhen (const juce::String& windowId, const juce::File& png,
                                    const std::function<bool (const juce::Image&)>& holds, int timeoutMs,
                                    bool& held) const
        {
            juce::Image image;
            held = messagepump::pumpUntil ([&]
            {
                image = screenshotOf (windowId, png);
                return image.isValid() && holds (image);
            }, timeoutMs);
            return image;
        }

        // Takes every file the native file dialog `dialogId` (named as `pattern` matches) lists, as
        // a user does with Ctrl+A and Return. The dialog lists its folder a moment after it opens,
        // later still on a busy machine: a try that leaves the dialog open is made again. Returns
        // whether the dialog closed.
        bool chooseEveryFile (const juce::String& dialogId, const juce::String& pattern) const
        {
            for (int attempt = 0; attempt < 5; ++attempt)
            {
                messagepump::pumpFor (attempt == 0 ? 1500 : 2000);
                run ({ "xdotool", "windowfocus", "--sync", dialogId });
                run ({ "xdotool", "key", "--window", dialogId, "ctrl+a" });
                messagepump::pumpFor (300);
                run ({ "xdotool", "key", "--window", dialogId, "Return" });
                if (waitForWindowGone (pattern, 5000))
                    return true;
            }
            return false;
        }

        // Waits for a window whose name matches `pattern` to go away; false when it is still there
        // after `timeoutMs`.
        bool waitForWindowGone (const juce::String& pattern, int timeoutMs) const
        {
            return messagepump::pumpUntil ([&]
            {
                return run ({ "xdotool", "search", "--name", pattern }).isEmpty();
            }, timeoutMs);
        }

    private:
        juce::ChildProcess server, windowManager;
        juce::String name;
    };

    inline bool installed (const char* program)
    {
        juce::ChildProcess p;
        return p.start (juce::StringArray { "which", program }) && p.readAllProcessOutput().trim().isNotEmpty();
    }

    // Mean absolute difference per channel over `area`, or a large number when sizes differ.
    inline double difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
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
