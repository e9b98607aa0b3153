// The real application on a display of its own with a window manager, driven from outside as a
// user would: LOAD a three-minute file with a loud burst through the native dialog, open it on the
// Loudness page with a double-click, play it at 16x to its end, click the chart, zoom the Levels
// page with Shift and the wheel and see the Loudness page follow, look at both pages at Large,
// then REMOVE the file after playing and see both pages empty. The application is watched through
// screenshots, kept in the build folder (pages-end-to-end) for a person to look at.
#include "EndToEndWatch.h"
#include "panel/PanelTestHelpers.h"

#include "pages/PageColours.h"
#include "pages/TimeAxis.h"
#include "pages/TimeView.h"
#include "style/Palette.h"
#include "support/PrivateDisplay.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

using privatedisplay::PrivateDisplay;

namespace
{
    using paneltest::pump;
    using testpictures::rgbDistance;

    // Clicks and photographs in the panel's base units, at the window's current scale.
    class Driver
    {
    public:
        Driver (const PrivateDisplay& d, juce::String windowId, juce::File shotsFolder)
            : display (d), window (std::move (windowId)), shots (std::move (shotsFolder)) {}

        float scale = 1.0f;

        void moveTo (float x, float y) const
        {
            display.run ({ "xdotool", "mousemove", "--window", window, juce::String (juce::roundToInt (x * scale)),
                           juce::String (juce::roundToInt (y * scale)) });
        }

        // Held a moment, as a hand does: the framework keeps a menu open that a click opened.
        void click (float x, float y) const
        {
            moveTo (x, y);
            pump (100);
            display.run ({ "xdotool", "mousedown", "1" });
            pump (80);
            display.run ({ "xdotool", "mouseup", "1" });
            pump (300);
            // Off the control, so that it is photographed as it looks without the pointer over it.
            moveTo (2, 2);
        }

        void doubleClick (float x, float y) const
        {
            moveTo (x, y);
            pump (100);
            display.run ({ "xdotool", "click", "--repeat", "2", "--delay", "80", "1" });
            pump (300);
        }

        // Opens a combo box and clicks its item: the menu opens under the box, its items as tall as
        // the box less two pixels.
        void choose (juce::Rectangle<float> box, int item) const
        {
            click (box.getCentreX(), box.getCentreY());
            pump (400);
            const auto itemHeight = box.getHeight() * scale - 2.0f;
            const auto y = (box.getBottom() * scale + 2.0f + itemHeight * ((float) item + 0.5f)) / scale;
            click (box.getCentreX(), y);
            pump (600);
        }

        // Chooses `item` until the window shows what `holds` looks for. On a busy machine the menu
        // can open after the click meant for its item, which then lands on the page; Escape closes a
        // menu left open before the next try.
        juce::Image chooseUntil (juce::Rectangle<float> box, int item, const std::function<bool (const juce::Image&)>& holds,
                                 bool& held) const
        {
            juce::Image image;
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                choose (box, item);
                image = waitFor (holds, 5000, held);
                if (held)
                    break;
                display.run ({ "xdotool", "key", "Escape" });
                pump (500);
            }
            return image;
        }

        void shiftWheelUp (float x, float y) const
        {
            moveTo (x, y);
            pump (100);
            display.run ({ "xdotool", "keydown", "shift", "click", "4", "keyup", "shift" });
            pump (300);
        }

        juce::Image shot (const juce::String& name) const
        {
            return display.screenshotOf (window, shots.getChildFile (name + ".png"));
        }

        juce::Colour pixel (const juce::Image& image, float x, float y) const
        {
            return image.getPixelAt ((int) std::ceil (x * scale), (int) std::ceil (y * scale));
        }

        // Takes screenshots until `holds` says yes or `timeoutMs` passes; returns the last one,
        // kept as `name` in the folder of screenshots.
        juce::Image waitFor (const std::function<bool (const juce::Image&)>& holds, int timeoutMs, bool& held,
                             const juce::String& name = "waiting") const
        {
            return display.screenshotWhen (window, shots.getChildFile (name + ".png"), holds, timeoutMs, held);
        }

        // Pixels in `area` (base units) whose blue stands well above their red: the traces, bars and
        // density of a measured file; paper, grid, frame and text have none.
        int bluePixels (const juce::Image& image, juce::Rectangle<float> area) const
        {
            int count = 0;
            const auto pixels = (area * scale).toNearestInt();
            for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getBlue() > c.getRed() + 25)
                        ++count;
            return count;
        }

    private:
        const PrivateDisplay& display;
        juce::String window;
        juce::File shots;
    };

    juce::Point<int> sizeOf (const juce::Image& image) { return { image.getWidth(), image.getHeight() }; }

    // The window shows `page` at the Large preset: its shape is the page's and it is larger than
    // Medium, though maybe not the whole 150 % (the panel shrinks a window that would run off the
    // bottom of the screen, and the window manager decides where the window stands).
    bool showsPageLarge (const juce::Image& image, int page)
    {
        const juce::Point<float> base[] { { 1000, 520 }, { 860, 520 }, { 860, 856 } };
        const auto b = base[page];
        return std::abs ((float) image.getWidth() / (float) image.getHeight() - b.x / b.y) < 0.01f
            && (float) image.getWidth() > b.x * 1.1f && (float) image.getWidth() <= b.x * 1.5f + 1.0f;
    }

    // Three minutes at 44.1 kHz: a quiet 1 kHz tone, a little wider on the right, with a burst near
    // full scale from 60 s to 72 s that goes over the true-peak threshold.
    bool writeBurst (const juce::File& file)
    {
        testaudio::Channels ch (2);
        const auto n = (size_t) (180 * 44100);
        ch[0].reserve (n);
        ch[1].reserve (n);
        for (size_t i = 0; i < n; ++i)
        {
            const auto t = (double) i / 44100.0;
            const auto amplitude = t >= 60.0 && t < 72.0 ? 0.99 : 0.05;
            const auto phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * t;
            ch[0].push_back ((float) (amplitude * std::sin (phase)));
            ch[1].push_back ((float) (amplitude * std::sin (phase + 0.6)));
        }
        return testaudio::writeFlac (file, ch, 44100.0, 16);
    }

    // Base-unit places of the controls the test uses (the panel's placement table).
    const juce::Rectangle<float> pageSelectorOnPages { 678, 16, 104, 24 }, pageSelectorOnFiles { 818, 16, 104, 24 };
    const juce::Rectangle<float> speedBoxOnLoudness { 352, 464, 68, 20 };
    const juce::Point<float> playButton { 611, 63 }, loadButton { 91, 91 }, removeButton { 173, 91 }, firstRow { 150, 145 };
    const juce::Rectangle<float> chart { 98, 112, 664, 170 }, lanes { 98, 124, 664, 162 };
    constexpr int files = 0, loudness = 1, levels = 2;
}

TEST (EndToEnd, PagesFollowAMeasuredFileAndThePlayheadRunsThroughIt)
{
    for (auto* program : { "zenity", "xdotool", "Xvfb", "import", "openbox" })
        if (! privatedisplay::installed (program))
            GTEST_SKIP() << "needs zenity, xdotool, Xvfb, ImageMagick and openbox";

    testaudio::TempFolder home;
    const auto music = home.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    ASSERT_TRUE (writeBurst (music.getChildFile ("burst.flac")));
    // A returning user, so the one-time sign-up offer does not cover the panel.
    ASSERT_TRUE (home.get().getChildFile (".config/OrvaneAudio/tonnika.firstrun").create());

    // Tall enough for the Levels page at Large.
    PrivateDisplay display ("2560x1600x24");
    ASSERT_TRUE (display.getName().isNotEmpty()) << "no display of its own";
    ASSERT_TRUE (display.startWindowManager());

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (display.applicationCommand (home.get()), 0));
    struct KillOnExit { juce::ChildProcess& process; ~KillOnExit() { process.kill(); } } killApp { app };

    const auto window = display.waitForWindow ("^Tonnika Offline$", 60000);
    ASSERT_TRUE (window.isNotEmpty()) << display.missingWindow (app, home.get());

    const auto shots = juce::File (TONNIKA_BINARY_DIR).getChildFile ("pages-end-to-end");
    shots.createDirectory();
    Driver user (display, window, shots);
    bool held = false;
    user.waitFor ([] (const juce::Image& i) { return sizeOf (i) == juce::Point<int> (1000, 520); }, 30000, held);
    ASSERT_TRUE (held) << "the window never took the Files page's size";

    //==============================================================================
    // LOAD, pick the file in the dialog, wait for its row.
    const auto dialog = display.openWindowWith ([&] { user.click (loadButton.x, loadButton.y); }, "^Choose audio files to measure$");
    ASSERT_TRUE (dialog.isNotEmpty()) << "LOAD opened no dialog; the windows:\n" << display.windowNames();
    ASSERT_TRUE (display.chooseEveryFile (dialog, "^Choose audio files to measure$")) << "the file dialog stayed open";

    user.waitFor ([&] (const juce::Image& image) { return endtoend::rowsShown (image) == 1; }, 60000, held);
    ASSERT_TRUE (held) << "the file's row never appeared";

    //==============================================================================
    // A double-click opens it on the Loudness page.
    user.doubleClick (firstRow.x, firstRow.y);
    auto image = user.waitFor ([] (const juce::Image& i) { return sizeOf (i) == juce::Point<int> (860, 520); }, 10000, held);
    ASSERT_TRUE (held) << "the Loudness page did not open";
    // Its chart is drawn once the page has painted the file.
    image = user.waitFor ([&] (const juce::Image& i) { return user.bluePixels (i, chart) > 300; }, 10000, held,
                          "loudness-medium-stopped");
    EXPECT_LT (rgbDistance (user.pixel (image, 120, 130), pagecolours::paper), 20);
    EXPECT_LT (rgbDistance (user.pixel (image, 120, 144), pagecolours::paper.overlaidWith (pagecolours::red.withAlpha (0.8f))), 30);
    const auto tracesBefore = user.bluePixels (image, chart);
    EXPECT_GT (tracesBefore, 300) << "no short-term trace on the chart";

    //==============================================================================
    // 16x and play: the marker runs to the end of the three minutes in about 11.25 s.
    user.choose (speedBoxOnLoudness, 2);
    user.click (playButton.x, playButton.y);
    const auto playFace = [&] (const juce::Image& i) { return user.pixel (i, 601, 55); };
    user.waitFor ([&] (const juce::Image& i) { return rgbDistance (playFace (i), palette::okGreen) < 30; }, 3000, held);
    ASSERT_TRUE (held) << "the play button never showed the running playhead";
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // A gold marker somewhere in the first half of the chart, within the first 90 s at 16x.
    const auto goldColumns = [] (const juce::Image& i)
    {
        int columns = 0;
        for (int x = 100; x < 430; ++x)
            columns += rgbDistance (i.getPixelAt (x, 250), palette::gold) < 40 ? 1 : 0;
        return columns;
    };
    image = user.waitFor ([&] (const juce::Image& i) { return goldColumns (i) >= 1; }, 5000, held, "loudness-medium-playing");
    EXPECT_GE (goldColumns (image), 1) << "no marker on the chart while playing";

    user.waitFor ([&] (const juce::Image& i) { return rgbDistance (playFace (i), palette::menuBackground) < 30; }, 20000, held);
    ASSERT_TRUE (held) << "the playhead never stopped";
    const auto ranFor = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    EXPECT_GT (ranFor, 8.5);
    EXPECT_LT (ranFor, 15.0);

    //==============================================================================
    // A click on the chart puts the marker at 1:30, the middle.
    user.click (430, 200);
    image = user.waitFor ([&] (const juce::Image& i) { return rgbDistance (user.pixel (i, 430, 150), palette::gold) < 40; },
                          10000, held, "loudness-medium-seek");
    EXPECT_LT (rgbDistance (user.pixel (image, 430, 150), palette::gold), 40);

    //==============================================================================
    // Levels, Shift with the wheel twice over the left lane: zoomed about the pointer.
    image = user.chooseUntil (pageSelectorOnPages, levels, [] (const juce::Image& i) { return sizeOf (i) == juce::Point<int> (860, 856); }, held);
    ASSERT_TRUE (held) << "the Levels page did not open";
    image = user.waitFor ([&] (const juce::Image& i) { return user.bluePixels (i, lanes) > 1000; }, 10000, held,
                          "levels-medium-stopped");
    // The burst's true peak went over the threshold at 1:00: a red mark from the lane's top.
    EXPECT_GT (user.pixel (image, 319, 128).getRed(), user.pixel (image, 319, 128).getBlue() + 60);
    EXPECT_GT (user.bluePixels (image, lanes), 1000) << "no peak bars";
    const auto barsBefore = user.bluePixels (image, lanes);

    user.shiftWheelUp (200, 160);
    user.shiftWheelUp (200, 160);
    TimeView expected;
    for (int i = 0; i < 2; ++i)
        expected.zoomAbout (1.25f, (200.0f - timeaxis::plotLeft) / (float) timeaxis::plotColumns);
    const auto marker = *timeaxis::xForSeconds (90.0, timeaxis::visibleSeconds (expected.getViewStart(), expected.getZoom(), 180.0));
    ASSERT_GT (marker, 480);

    const auto zoomed = [&] (const juce::Image& i)
    {
        return rgbDistance (user.pixel (i, (float) marker, 140), pagecolours::paper.overlaidWith (palette::gold.withAlpha (0.8f))) < 40
            && rgbDistance (user.pixel (i, 430, 140), palette::gold) > 100;
    };
    image = user.waitFor (zoomed, 10000, held, "levels-medium-zoomed");
    EXPECT_LT (rgbDistance (user.pixel (image, (float) marker, 140), pagecolours::paper.overlaidWith (palette::gold.withAlpha (0.8f))), 40);
    EXPECT_GT (rgbDistance (user.pixel (image, 430, 140), palette::gold), 100);

    // The Loudness page shows the same stretch: the marker in the same column, the thumb shorter.
    image = user.chooseUntil (pageSelectorOnPages, loudness, [] (const juce::Image& i) { return sizeOf (i) == juce::Point<int> (860, 520); }, held);
    ASSERT_TRUE (held);
    const auto thumbEnd = 98.0f + (expected.getViewStart() + 1.0f / expected.getZoom()) * 618.0f;
    image = user.waitFor ([&] (const juce::Image& i)
    {
        return rgbDistance (user.pixel (i, (float) marker, 150), palette::gold) < 40
            && rgbDistance (user.pixel (i, thumbEnd + 20.0f, 313), juce::Colour (0xff1a1a1a)) < 40;
    }, 10000, held, "loudness-medium-zoomed");
    EXPECT_LT (rgbDistance (user.pixel (image, (float) marker, 150), palette::gold), 40);
    EXPECT_LT (rgbDistance (user.pixel (image, thumbEnd + 20.0f, 313), juce::Colour (0xff1a1a1a)), 40) << "the thumb covers the whole track";

    //==============================================================================
    // Large: both pages, playing.
    // As with the page selector, a busy machine may open the menu after the click meant for its item.
    held = false;
    for (int attempt = 0; attempt < 3 && ! held; ++attempt)
    {
        if (attempt > 0)
        {
            display.run ({ "xdotool", "key", "Escape" });
            pump (500);
        }
        user.click (849, 509);                 // the size triangle
        pump (400);
        user.click (880, 562);                 // "Large (150%)", the menu's third item under the triangle
        image = user.waitFor ([] (const juce::Image& i) { return sizeOf (i) == juce::Point<int> (1290, 780); }, 5000, held);
    }
    ASSERT_TRUE (held) << "Large did not take";
    user.scale = 1.5f;
    user.shot ("loudness-large-stopped");
    // At 1x, so that the marker is still running when the Levels page is photographed.
    user.choose (speedBoxOnLoudness, 0);
    user.click (playButton.x, playButton.y);
    image = user.waitFor ([&] (const juce::Image& i) { return rgbDistance (user.pixel (i, 601, 55), palette::okGreen) < 30; },
                          10000, held, "loudness-large-playing");
    EXPECT_LT (rgbDistance (user.pixel (image, 601, 55), palette::okGreen), 30);

    image = user.chooseUntil (pageSelectorOnPages, levels, [] (const juce::Image& i) { return showsPageLarge (i, levels); }, held);
    ASSERT_TRUE (held) << "the Levels page did not open at Large";
    user.scale = (float) image.getWidth() / 860.0f;
    // The 100 ms under the marker, in gold over the dimmed picture.
    const auto scopeGold = [&] (const juce::Image& i)
    {
        int gold = 0;
        const auto scopeArea = (juce::Rectangle<float> (134, 470, 120, 120) * user.scale).toNearestInt();
        for (int y = scopeArea.getY(); y < scopeArea.getBottom(); ++y)
            for (int x = scopeArea.getX(); x < scopeArea.getRight(); ++x)
                gold += rgbDistance (i.getPixelAt (x, y), palette::gold) < 60 ? 1 : 0;
        return gold;
    };
    image = user.waitFor ([&] (const juce::Image& i) { return scopeGold (i) > 20; }, 10000, held, "levels-large-playing");
    EXPECT_GT (scopeGold (image), 20) << "no overlay on the scope while playing";

    //==============================================================================
    // To the Files page (the marker stops there), select the row, REMOVE it.
    image = user.chooseUntil (pageSelectorOnPages, files, [] (const juce::Image& i) { return showsPageLarge (i, files); }, held);
    ASSERT_TRUE (held) << "the Files page did not open";
    user.scale = (float) image.getWidth() / 1000.0f;
    user.click (firstRow.x, firstRow.y);
    user.click (removeButton.x, removeButton.y);
    pump (500);
    user.shot ("files-large-removed");

    image = user.chooseUntil (pageSelectorOnFiles, loudness, [] (const juce::Image& i) { return showsPageLarge (i, loudness); }, held);
    ASSERT_TRUE (held);
    user.scale = (float) image.getWidth() / 860.0f;
    image = user.waitFor ([&] (const juce::Image& i) { return user.bluePixels (i, chart) == 0; }, 10000, held,
                          "loudness-large-empty");
    EXPECT_EQ (user.bluePixels (image, chart), 0) << "the Loudness page still shows the removed file";
    EXPECT_LT (rgbDistance (user.pixel (image, 601, 55), palette::menuBackground), 30);

    image = user.chooseUntil (pageSelectorOnPages, levels, [] (const juce::Image& i) { return showsPageLarge (i, levels); }, held);
    ASSERT_TRUE (held);
    user.scale = (float) image.getWidth() / 860.0f;
    image = user.waitFor ([&] (const juce::Image& i) { return user.bluePixels (i, lanes) == 0; }, 10000, held,
                          "levels-large-empty");
    EXPECT_EQ (user.bluePixels (image, lanes), 0) << "the Levels page still shows the removed file";
    EXPECT_GT (barsBefore, 0);

    EXPECT_TRUE (app.isRunning()) << "the application ended";
}
