// What the manual says the Loudness and Levels pages do with the mouse, done on the pages: each
// sentence below stands in the manual word for word, and the page does what it says. A sentence
// changed without the page, or a page changed without its sentence, fails here.
#include "help/HelpManual.h"
#include "pages/LevelsPage.h"
#include "pages/LoudnessPage.h"
#include "pages/PageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The manual's text with its hand-made line breaks and indents taken out.
    juce::String manualProse()
    {
        juce::StringArray words;
        words.addTokens (helpmanual::text(), " \n\r", {});
        words.removeEmptyStrings();
        return words.joinIntoString (" ");
    }

    struct Gestures
    {
        explicit Gestures (TimePlotPage& p) : page (p)
        {
            page.setRecord (pagetest::borrowed (record));
            page.setSize (860, 856);
            page.onSeek = [this] (double s) { seeks.push_back (s); };
        }

        juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {})
        {
            return pagetest::mouseEvent (page, { x, y }, mods, { x, y });
        }

        void press (float x, float y) { page.mouseDown (at (x, y)); page.mouseUp (at (x, y)); }

        void drag (float fromX, float toX, float y)
        {
            page.mouseDown (at (fromX, y));
            page.mouseDrag (pagetest::mouseEvent (page, { toX, y }, {}, { fromX, y }));
            page.mouseUp (pagetest::mouseEvent (page, { toX, y }, {}, { fromX, y }));
        }

        void shiftWheel (float x, float y, float deltaY)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = deltaY;
            page.mouseWheelMove (at (x, y, juce::ModifierKeys::shiftModifier), wheel);
        }

        float zoom() const { return page.getView().getZoom(); }
        float start() const { return page.getView().getViewStart(); }

        const FileMeasurement record = pagetest::makeRecord();
        TimePlotPage& page;
        std::vector<double> seeks;
    };
}

TEST (ManualGestures, TheLoudnessPageDoesWhatTheManualSays)
{
    const auto manual = manualProse();
    LoudnessPage loudness;
    Gestures g (loudness);

    ASSERT_TRUE (manual.contains ("the - and + buttons beside the scroll bar zoom out and in;"));
    g.press (751.0f, 313.0f);                         // "+"
    EXPECT_GT (g.zoom(), 1.0f);
    const auto zoomedIn = g.zoom();
    g.press (730.0f, 313.0f);                         // "-"
    EXPECT_LT (g.zoom(), zoomedIn);

    ASSERT_TRUE (manual.contains ("Shift with the mouse wheel zooms about the pointer;"));
    g.shiftWheel (430.0f, 200.0f, 0.5f);
    EXPECT_GT (g.zoom(), zoomedIn * 0.625f);
    const auto wheeled = g.zoom();
    g.shiftWheel (430.0f, 200.0f, 0.5f);
    EXPECT_GT (g.zoom(), wheeled);

    ASSERT_TRUE (manual.contains ("drag the chart, or the scroll bar, to scroll."));
    const auto before = g.start();
    g.drag (400.0f, 300.0f, 200.0f);                  // the chart
    EXPECT_GT (g.start(), before);
    const auto afterChart = g.start();
    const auto thumb = loudness.getView().thumbX() + loudness.getView().thumbWidth() / 2.0f;
    g.drag (thumb, thumb + 60.0f, 312.0f);            // the scroll bar
    EXPECT_GT (g.start(), afterChart);
    EXPECT_TRUE (g.seeks.empty()) << "a drag moved the marker";

    ASSERT_TRUE (manual.contains ("A click on the chart moves the marker there."));
    g.press (430.0f, 200.0f);
    EXPECT_EQ (g.seeks.size(), 1u);
}

TEST (ManualGestures, TheLevelsPageDoesWhatTheManualSays)
{
    const auto manual = manualProse();
    LevelsPage levels;
    Gestures g (levels);

    // Where the Loudness page has its zoom buttons and scroll bar, the Levels page has none.
    ASSERT_TRUE (manual.contains ("The Levels page has no zoom buttons and no scroll bar:"));
    for (auto [x, y] : { std::pair { 751.0f, 313.0f }, { 730.0f, 313.0f }, { 400.0f, 312.0f } })
    {
        if (levels.hitTest ((int) x, (int) y))
            g.press (x, y);
        EXPECT_EQ (g.zoom(), 1.0f) << x << ", " << y;
    }

    ASSERT_TRUE (manual.contains ("Shift with the mouse wheel over the lanes zooms about the pointer;"));
    g.shiftWheel (430.0f, 150.0f, 0.5f);
    EXPECT_GT (g.zoom(), 1.0f);
    const auto once = g.zoom();
    g.shiftWheel (430.0f, 240.0f, 0.5f);              // the right lane too
    EXPECT_GT (g.zoom(), once);

    ASSERT_TRUE (manual.contains ("drag the lanes or the phase strip to scroll;"));
    const auto before = g.start();
    g.drag (400.0f, 300.0f, 150.0f);                  // a lane
    EXPECT_GT (g.start(), before);
    const auto afterLane = g.start();
    g.drag (400.0f, 300.0f, 380.0f);                  // the phase strip
    EXPECT_GT (g.start(), afterLane);
    EXPECT_TRUE (g.seeks.empty()) << "a drag moved the marker";

    ASSERT_TRUE (manual.contains ("a click on the lanes moves the marker there."));
    g.press (430.0f, 150.0f);
    EXPECT_EQ (g.seeks.size(), 1u);
}
