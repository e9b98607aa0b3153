#pragma once

// Which stretch of the file a page shows, and the gestures that move it: zoom about an anchor,
// dragging a plot (a press that hardly moves is a click that seeks), dragging the scroll bar.
// Both pages hold one each and keep them equal. Pure state; the pages turn pointer positions
// into design units before they call in.
class TimeView
{
public:
    static constexpr float maxZoom = 400.0f;
    static constexpr float scrollTrackWidth = 618.0f;

    float getViewStart() const noexcept { return viewStart; }
    float getZoom() const noexcept { return zoom; }

    // Stores the view as given (another page's copy), kept within the limits.
    void set (float newViewStart, float newZoom) noexcept;
    void reset() noexcept { set (0.0f, 1.0f); gesture = Gesture::idle; }

    // Magnifies by `factor` keeping the moment under `anchor` (0 … 1 across the plot band) in place.
    void zoomAbout (float factor, float anchor) noexcept;

    // A press on a plot at x; each drag moves the view with the pointer; the release reports
    // whether the press was a click (it never moved more than 2 units).
    void beginPlotDrag (float x) noexcept;
    bool isDraggingPlot() const noexcept { return gesture == Gesture::plot; }
    // A press on the scroll bar's track; the view follows the thumb, and the press never seeks.
    void beginScrollDrag (float x) noexcept;
    bool isDraggingScrollBar() const noexcept { return gesture == Gesture::scrollBar; }

    // Returns true when a gesture moved the view (even by nothing, as every drag event does).
    bool dragTo (float x) noexcept;
    // Ends any gesture; true when it was a plot press that stayed within 2 units.
    bool endGesture() noexcept;
    void cancelGesture() noexcept { gesture = Gesture::idle; }

    // The scroll bar's thumb: its left edge and width in design units.
    float thumbX() const noexcept;
    float thumbWidth() const noexcept;

private:
    enum class Gesture { idle, plot, scrollBar };

    float clampedStart (float start, float forZoom) const noexcept;

    float viewStart = 0.0f, zoom = 1.0f;
    Gesture gesture = Gesture::idle;
    float pressX = 0.0f, startAtPress = 0.0f;
    bool moved = false;
};
