#pragma once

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
            if (! server.start ({ "Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp" },
                                juce::ChildProcess::wantStdOut))
                return;
            juce::String number;
            char c = 0;
            while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
                number += c;
            if (number.containsOnly ("0123456789") && number.isNotEmpty())
                name = ":" + number;
        }

        ~PrivateDisplay()
        {
            windowManager.kill();
            server.kill();
        }

        // Starts openbox on the display, so windows are framed, focused and stacked as on a
        // desktop. Returns false when it could not be started.
        bool startWindowManager()
        {
            if (name.isEmpty() || ! windowManager.start ({ "env", "DISPLAY=" + name, "openbox" }, 0))
                return false;
            juce::Thread::sleep (500);
            return windowManager.isRunning();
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

        // The command that starts the application on this display with `home` as its HOME, so
        // that it never touches the real user's settings.
        juce::StringArray applicationCommand (const juce::File& home) const
        {
            return { "env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.getFullPathName(), "DISPLAY=" + name,
                     juce::String (TONNIKA_BINARY_DIR) + "/TonnikaOffline" };
        }

        juce::Image screenshotOf (const juce::String& windowId, const juce::File& png) const
        {
            png.deleteFile();
            run ({ "import", "-window", windowId, png.getFullPathName() });
            return juce::ImageFileFormat::loadFrom (png);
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
