/*
 * Keeps a view as a start (0 to 1 of the file) and a zoom (1 to 400), so it shows 1/zoom of the
 * file. Every change passes through clampedStart, which keeps the view's end within the file. A
 * gesture begins with a begin call that records the press position and start, dragTo moves
 * relative to them, and endGesture returns to idle and says whether it was a click.
 */
#include "pages/TimeView.h"

#include "pages/TimeAxis.h"

#include <cmath>

float TimeView::clampedStart (float start, float forZoom) const noexcept
{
    // Example: zoom 4 limits the start to 0 to 0.75; zoom 1 pins it to 0.
    return juce::jlimit (0.0f, juce::jmax (0.0f, 1.0f - 1.0f / forZoom), start);
}

void TimeView::set (float newViewStart, float newZoom) noexcept
{
    // Zoom is limited first, as the start's limit depends on it.
    zoom = juce::jlimit (1.0f, maxZoom, newZoom);
    viewStart = clampedStart (newViewStart, zoom);
}

void TimeView::zoomAbout (float factor, float anchor) noexcept
{
    const auto newZoom = juce::jlimit (1.0f, maxZoom, zoom * factor);
    // Keeps the moment under the anchor fixed. Example: start 0, zoom 1, factor 2, anchor 0.5
    // gives s = 0.5 - 0.25 = 0.25, showing 0.25 to 0.75.
    const auto s = viewStart + anchor / zoom - anchor / newZoom;
    viewStart = clampedStart (s, newZoom);
    zoom = newZoom;
}

void TimeView::beginPlotDrag (float x) noexcept
{
    gesture = Gesture::plot;
    pressX = x;
    startAtPress = viewStart;
    moved = false;
}

void TimeView::beginScrollDrag (float x) noexcept
{
    gesture = Gesture::scrollBar;
    pressX = x;
    startAtPress = viewStart;
    moved = false;
}

bool TimeView::dragTo (float x) noexcept
{
    const auto dx = x - pressX;
    switch (gesture)
    {
        case Gesture::plot:
            if (std::abs (dx) > 2.0f)
                moved = true;
            // The content follows the pointer.
            viewStart = clampedStart (startAtPress - dx / (float) timeaxis::plotColumns * (1.0f / zoom), zoom);
            return true;

        case Gesture::scrollBar:
            // The track's 618 units stand for the whole file.
            viewStart = clampedStart (startAtPress + dx / scrollTrackWidth, zoom);
            return true;

        case Gesture::idle:
            break;
    }
    return false;
}

bool TimeView::endGesture() noexcept
{
    const auto wasClick = gesture == Gesture::plot && ! moved;
    gesture = Gesture::idle;
    return wasClick;
}

float TimeView::thumbX() const noexcept
{
    return timeaxis::plotLeft + viewStart * scrollTrackWidth;
}

float TimeView::thumbWidth() const noexcept
{
    // At least 8 units, so the thumb stays grabbable at high zoom.
    return juce::jmax (scrollTrackWidth / zoom, 8.0f);
}
