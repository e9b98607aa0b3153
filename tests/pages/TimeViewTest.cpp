#include "pages/TimeView.h"

#include <gtest/gtest.h>

TEST (TimeView, ZoomStopsAt400AndRepeatedZoomOutReturnsExactlyToTheWholeFile)
{
    TimeView view;
    for (int i = 0; i < 40; ++i)
        view.zoomAbout (1.6f, 0.5f);
    EXPECT_EQ (view.getZoom(), 400.0f);

    for (int i = 0; i < 40; ++i)
        view.zoomAbout (0.625f, 0.5f);
    EXPECT_EQ (view.getZoom(), 1.0f);
    EXPECT_EQ (view.getViewStart(), 0.0f);

    // Wheel steps in and out land exactly on 1 too.
    for (int i = 0; i < 7; ++i)
        view.zoomAbout (1.25f, 0.3f);
    for (int i = 0; i < 9; ++i)
        view.zoomAbout (0.8f, 0.3f);
    EXPECT_EQ (view.getZoom(), 1.0f);
    EXPECT_EQ (view.getViewStart(), 0.0f);
}

TEST (TimeView, ZoomKeepsTheMomentUnderTheAnchorUntilTheViewMeetsTheEnd)
{
    TimeView view;
    view.zoomAbout (2.0f, 0.5f);
    EXPECT_FLOAT_EQ (view.getViewStart(), 0.25f);     // the middle stays in the middle

    view.reset();
    view.zoomAbout (1.25f, 0.9f);
    // The moment under 0.9 of the band: 0.9 before, start + 0.9 / 1.25 after.
    EXPECT_FLOAT_EQ (view.getViewStart() + 0.9f / view.getZoom(), 0.9f);

    // Zooming out near the right edge: the moment under the pointer (0.95) would need a start of
    // 0.3875, past the file's end, so the view is clamped to end with the file.
    view.set (0.5f, 2.0f);
    view.zoomAbout (0.8f, 0.9f);
    EXPECT_FLOAT_EQ (view.getZoom(), 1.6f);
    EXPECT_FLOAT_EQ (view.getViewStart(), 1.0f - 1.0f / 1.6f);

    // Further from the edge it stays under the pointer.
    view.set (0.4f, 2.0f);
    view.zoomAbout (0.8f, 1.0f);
    EXPECT_FLOAT_EQ (view.getViewStart() + 1.0f / view.getZoom(), 0.9f);
}

TEST (TimeView, DraggingAtTheWholeFileCannotScrollAndTheThumbFillsTheTrack)
{
    TimeView view;
    view.beginPlotDrag (400.0f);
    EXPECT_TRUE (view.dragTo (100.0f));
    EXPECT_EQ (view.getViewStart(), 0.0f);
    EXPECT_FALSE (view.endGesture());    // it moved: no click

    view.beginScrollDrag (100.0f);
    view.dragTo (600.0f);
    EXPECT_EQ (view.getViewStart(), 0.0f);
    view.endGesture();

    EXPECT_EQ (view.thumbX(), 98.0f);
    EXPECT_EQ (view.thumbWidth(), 618.0f);
}

TEST (TimeView, PlotDragFollowsThePointerAndAPressThatStaysWithinTwoUnitsIsAClick)
{
    TimeView view;
    view.set (0.25f, 4.0f);

    // 166 units to the left at 4x is a sixteenth of the file later.
    view.beginPlotDrag (500.0f);
    view.dragTo (334.0f);
    EXPECT_FLOAT_EQ (view.getViewStart(), 0.25f + 166.0f / 664.0f / 4.0f);
    EXPECT_FALSE (view.endGesture());

    view.beginPlotDrag (500.0f);
    view.dragTo (502.0f);
    view.dragTo (500.5f);
    EXPECT_TRUE (view.endGesture());

    view.beginPlotDrag (500.0f);
    view.dragTo (502.5f);
    view.dragTo (500.0f);    // moved more than 2 units once: a drag, even back where it began
    EXPECT_FALSE (view.endGesture());

    // A scroll-bar press is never a click, and moves the view by the track's width.
    view.set (0.25f, 4.0f);
    view.beginScrollDrag (200.0f);
    view.dragTo (200.0f + 61.8f);
    EXPECT_NEAR (view.getViewStart(), 0.35f, 1.0e-6f);
    EXPECT_FALSE (view.endGesture());
    view.beginScrollDrag (200.0f);
    view.dragTo (2000.0f);
    EXPECT_FLOAT_EQ (view.getViewStart(), 0.75f);
    EXPECT_FALSE (view.endGesture());

    // Without a gesture a drag changes nothing.
    EXPECT_FALSE (view.dragTo (10.0f));
    EXPECT_FLOAT_EQ (view.getViewStart(), 0.75f);
}

TEST (TimeView, ThumbShowsTheVisibleShareButNeverNarrowerThanEightUnits)
{
    TimeView view;
    view.set (0.5f, 2.0f);
    EXPECT_FLOAT_EQ (view.thumbX(), 98.0f + 309.0f);
    EXPECT_FLOAT_EQ (view.thumbWidth(), 309.0f);
    view.set (0.0f, 400.0f);
    EXPECT_FLOAT_EQ (view.thumbWidth(), 8.0f);
}
