/*
 * Holds what both time-plot pages share and turns mouse gestures into view changes and seeks.
 * Setters store a value and repaint the whole page, except setPlayhead, which while the marker
 * stays on repaints only the marker's old and new columns and the readings, through repaintDesign.
 * Drags and wheel zooms change the TimeView, then call onViewChanged so the other page can follow.
 * setView, which that other page's change arrives through, never calls back, so the two pages do
 * not loop.
 */
#include "pages/TimePlotPage.h"

TimePlotPage::TimePlotPage()
{
    setOpaque (false);
}

void TimePlotPage::setRecord (SharedMeasurement newRecord)
{
    // The view is reset before recordChanged, so the page starts the new record at the whole file.
    record = newRecord;
    view.reset();
    recordChanged();
    repaint();
}

void TimePlotPage::setScale (float newScale)
{
    // Zero or negative falls back to 1, since toDesign divides by the scale.
    scale = newScale > 0.0f ? newScale : 1.0f;
    repaint();
}

void TimePlotPage::setThreshold (double dbtp)
{
    threshold = dbtp;
    repaint();
}

void TimePlotPage::setPlayhead (double seconds, bool active)
{
    // Showing or hiding the marker repaints everything.
    if (active != markerActive)
    {
        // The marker comes or goes: the readings, their notes and the scope all change.
        playheadSeconds = seconds;
        markerActive = active;
        repaint();
        return;
    }
    if (seconds == playheadSeconds)
        return;

    if (markerActive)
    {
        const auto shown = visible();
        const auto span = markerSpan();
        // A strip 5 units wide around each column; a position outside the view has none to
        // repaint.
        for (auto s : { playheadSeconds, seconds })
            if (auto x = timeaxis::xForSeconds (s, shown))
                repaintDesign ({ (float) *x - 2.0f, span.getStart(), 5.0f, span.getLength() });
        repaintDesign (readingsArea());
    }
    // Stored last, since the old position is needed above; with the marker off it is stored
    // without a repaint.
    playheadSeconds = seconds;
}

void TimePlotPage::repaintDesign (juce::Rectangle<float> area)
{
    // Example: scale 1.5 and x 10.3, width 5 give pixels 15.45 to 22.95, so x 15 to 23, widened by
    // 1 to 14 to 24.
    repaint ((area * scale).getSmallestIntegerContainer().expanded (1));
}

void TimePlotPage::setView (float viewStart, float zoom)
{
    view.set (viewStart, zoom);
    repaint();
}

timeaxis::Visible TimePlotPage::visible() const noexcept
{
    return timeaxis::visibleSeconds (view.getViewStart(), view.getZoom(), shownDuration());
}

void TimePlotPage::viewChanged()
{
    if (onViewChanged != nullptr)
        onViewChanged (view.getViewStart(), view.getZoom());
}

void TimePlotPage::zoomBy (float factor, float anchor)
{
    view.zoomAbout (factor, anchor);
    repaint();
    zoomed();
    viewChanged();
}

void TimePlotPage::mouseDrag (const juce::MouseEvent& e)
{
    if (view.dragTo (toDesign (e.position).x))
    {
        repaint();
        viewChanged();
    }
}

void TimePlotPage::mouseUp (const juce::MouseEvent& e)
{
    // A press that never moved more than 2 units is a click: the playhead goes there.
    const auto x = toDesign (e.position).x;
    // endGesture must run even when the other checks fail, so it comes first in the condition.
    if (view.endGesture() && isMeasured() && x >= timeaxis::plotLeft && x <= timeaxis::plotRight && onSeek != nullptr)
        onSeek (timeaxis::secondsForX (x, visible()));
}

void TimePlotPage::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto x = toDesign (e.position).x;
    if (! e.mods.isShiftDown() || x < timeaxis::plotLeft || x > timeaxis::plotRight)
        return;
    // Up zooms in; anything else, a sideways movement too, zooms out.
    zoomBy (wheel.deltaY > 0.0f ? 1.25f : 0.8f, (x - timeaxis::plotLeft) / (float) timeaxis::plotColumns);
}
