// What the window costs when nothing happens, and how long its message thread can be kept from
// answering while the playhead runs, in the real panel:
//   1. processor time (ticks of 10 ms in /proc) over 10 s with the empty Files page;
//   2. a long Windows Media file is measured, then the same over 10 s on the stopped Loudness and
//      Levels pages, and on the Levels page playing at 1x;
//   3. the Levels page playing at 16x while a 1 ms timer on the message thread notes the gaps
//      between its calls: the longest gap is the longest stall a user could feel (a click or a key
//      waits that long).
//
//   xvfb-run -a sh -c 'openbox & sleep 1; build/bench/window_activity_bench [--minutes 120] [--seconds 20] [--file F]'
//   (it refuses to run on a display without a window manager: the idle figure would mean nothing)
//
// The file is made with ffmpeg (a sine with noise, WMA v2) in the temporary folder and kept for
// the next run.
#include "panel/MainComponent.h"
#include "settings/AppSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#if ! JUCE_MODAL_LOOPS_PERMITTED
namespace juce::detail { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }
#endif

namespace
{
    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    // Runs the message loop as the application does, asleep until something happens; a call at the
    // end wakes it.
    void pumpFor (double ms)
    {
        const auto end = now() + ms;
        bool woken = false;
        juce::Timer::callAfterDelay ((int) ms + 1, [&woken] { woken = true; });
        while (! woken || now() < end)
            juce::detail::dispatchNextMessageOnSystemQueue (false);
    }

    bool pumpUntil (const std::function<bool()>& done, double timeoutMs)
    {
        const auto end = now() + timeoutMs;
        while (! done())
        {
            if (now() > end)
                return false;
            pumpFor (10);
        }
        return true;
    }

    juce::File makeWma (int minutes)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("tonnika-stall-bench-" + juce::String (minutes) + "min.wma");
        if (file.existsAsFile())
            return file;
        std::printf ("making a %d-minute Windows Media file with ffmpeg...\n", minutes);
        juce::ChildProcess ffmpeg;
        const juce::StringArray args { "ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                                       "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100",
                                       "-f", "lavfi", "-i", "anoisesrc=color=pink:sample_rate=44100:amplitude=0.2",
                                       "-filter_complex", "[0][1]amix=inputs=2,aformat=channel_layouts=stereo",
                                       "-t", juce::String (minutes * 60), "-c:a", "wmav2", "-b:a", "128k",
                                       file.getFullPathName() };
        if (! ffmpeg.start (args) || ! ffmpeg.waitForProcessToFinish (-1) || ffmpeg.getExitCode() != 0)
            return {};
        return file;
    }

    // Whether a display is there and a window manager has taken it (one names itself on the root
    // window, as the desktop's standard asks).
    bool desktopIsRunning()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;
        juce::ChildProcess xprop;
        return xprop.start (juce::StringArray { "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" })
            && xprop.readAllProcessOutput().contains ("window id");
    }

    // User and system time of this process, in ticks of the kernel's clock (10 ms).
    long processTicks()
    {
        const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/stat").loadFileAsString()
                                                               .fromLastOccurrenceOf (")", false, false), " ", {});
        // After the name come the state (field 3 of the line), ..., utime (14) and stime (15).
        return (long) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue());
    }

    long ticksOver (int seconds)
    {
        const auto before = processTicks();
        pumpFor (seconds * 1000.0);
        return processTicks() - before;
    }

    // Notes the gaps between the calls of a 1 ms timer on the message thread.
    struct GapWatch : juce::Timer
    {
        void timerCallback() override
        {
            const auto t = now();
            if (last > 0.0)
                gaps.push_back (t - last);
            last = t;
        }
        double last = 0.0;
        std::vector<double> gaps;
    };
}

int main (int argc, char** argv)
{
    int minutes = 120, seconds = 20;
    juce::String given;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String name (argv[i]);
        if (name == "--minutes")
            minutes = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (name == "--seconds")
            seconds = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (name == "--file")
            given = juce::String::fromUTF8 (argv[i + 1]);
    }

    // A virtual display without a window manager never maps, frames or composites the window the way
    // a desktop does, and gives an idle figure lower than any user sees: no figure is better.
    if (! desktopIsRunning())
    {
        std::fprintf (stderr, "window_activity_bench needs a display with a window manager (DISPLAY=%s); "
                              "for example: xvfb-run -a sh -c 'openbox & sleep 1; build/bench/window_activity_bench'\n",
                      std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto file = given.isNotEmpty() ? juce::File (given) : makeWma (minutes);
    if (! file.existsAsFile())
    {
        std::fprintf (stderr, "no file to play\n");
        return 1;
    }

    const auto appData = juce::File::createTempFile ("stall-bench");
    appData.createDirectory();
    // A returning user: the sign-up offer would cover the panel.
    AppSettings::makerFolder (appData).getChildFile ("tonnika.firstrun").create();
    auto panel = std::make_unique<MainComponent> (appData.getChildFile ("settings.json"), appData);
    juce::DocumentWindow window ("stall bench", juce::Colours::grey, 0, true);
    window.setContentNonOwned (panel.get(), true);
    window.setVisible (true);

    pumpFor (2000);   // the first ticks after start
    const auto emptyFiles = ticksOver (10);
    std::printf ("idle, empty Files page: %ld ticks of 10 ms in 10 s (%.1f%% of a core)\n", emptyFiles, emptyFiles * 0.1);

    const auto started = now();
    panel->enqueuePaths ({ file.getFullPathName() });
    if (! pumpUntil ([&] { return ! panel->isMeasuring() && panel->getFileTable().getNumRows() == 1; }, 3600000.0))
        return 1;
    std::printf ("measured %s in %.1f s\n", file.getFileName().toRawUTF8(), (now() - started) / 1000.0);

    panel->getFileTable().selectRow (0);
    for (auto [id, name] : { std::pair { 2, "Loudness" }, { 3, "Levels" } })
    {
        panel->getPageSelector().setSelectedId (id, juce::sendNotificationSync);
        // The page settles, and the playhead's reader opens the file (which may mean counting it).
        pumpUntil ([&] { return panel->getTransport().getOverlayAudio().isOpen(); }, 600000.0);
        pumpFor (1000);
        const auto stopped = ticksOver (10);
        std::printf ("idle, %s page with the file, stopped: %ld ticks in 10 s (%.1f%%)\n", name, stopped, stopped * 0.1);
    }

    panel->getPlayButton().triggerClick();
    const auto playing = ticksOver (10);
    panel->getPlayButton().triggerClick();
    std::printf ("Levels page playing at 1x: %ld ticks in 10 s (%.1f%%)\n", playing, playing * 0.1);

    panel->getTransport().rewind();
    panel->getSpeedBox().setSelectedId (3, juce::sendNotificationSync);
    pumpFor (500);
    GapWatch watch;
    watch.startTimer (1);
    panel->getPlayButton().triggerClick();
    pumpFor (seconds * 1000.0);
    watch.stopTimer();

    auto gaps = watch.gaps;
    std::sort (gaps.begin(), gaps.end());
    if (gaps.empty())
        return 1;
    const auto at = [&] (double p) { return gaps[(size_t) std::min (gaps.size() - 1.0, p * (double) gaps.size())]; };
    std::printf ("Levels page playing at 16x for %d s: %zu timer calls; gap median %.2f ms, 99th %.2f ms, longest %.2f ms\n",
                 seconds, gaps.size(), at (0.5), at (0.99), gaps.back());

    window.clearContentComponent();
    panel.reset();
    appData.deleteRecursively();
    return 0;
}
