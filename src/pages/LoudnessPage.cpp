/*
 * Paints the selected record's loudness chart and readout row, and turns presses on the chart,
 * scroll bar, zoom buttons and readouts into view gestures, zooms or readout toggles.
 * recordChanged rebuilds the gate from the record's momentary history and clears the kept chart
 * layer. Each paint takes the current readings once and shares them between the marks over the
 * chart and the readout row. The paper, grid, range band and traces go through chartRegion with a
 * key of view start, zoom, three trace switches and whether there is data, which leaves out the
 * playhead; playhead marks, labels and readouts are drawn at every paint in design units. The lit
 * flags choose both which traces appear and which readouts are highlighted.
 */
#include "pages/LoudnessPage.h"

#include "pages/LevelScale.h"
#include "pages/PageColours.h"
#include "pages/PageDrawing.h"

#include <cmath>

using namespace pagecolours;

namespace
{
    const juce::Colour momentaryBlue { 0xff93b4c8 };
    const juce::Colour shortTermBlue = palette::shortTermBlue;
    const juce::Colour integratedBlue = palette::integratedBlue;
    const juce::Colour rangeGreen = palette::rangeGreen;
    const juce::Colour majorGrid { 0xffb9c3c9 };
    const juce::Colour minorGrid = palette::gridGrey;
    const juce::Colour verticalGrid { 0xffe1ddd3 };
    const juce::Colour scrollTrack { 0xff1a1a1a };
    const juce::Colour scrollThumb { 0x8c4a7a9a };
    const juce::Colour scrollOutline { 0x808f8b84 };
    const juce::Colour zoomEnabled { 0xff3d5c42 };
    const juce::Colour zoomDisabled { 0xff6f6b64 };
    const juce::Colour zoomGlyph { 0xffe8e0c8 };
    const juce::Colour zoomGlyphDisabled { 0xffb8b4ac };

    // The chart in design units, x 98 to 762 and y 112 to 282; loudnessToY, hitTest's first band
    // and markerSpan all use these same edges.
    const juce::Rectangle<float> chart { 98.0f, 112.0f, 664.0f, 170.0f };
    // Each zoom button is 17 wide and 16 high, so together they span x 722 to 760, which is
    // hitTest's zoom band.
    constexpr float zoomOutX = 722.0f, zoomInX = 743.0f, zoomTop = 305.0f;
    // The scroll track is 10 high, y 308 to 318.
    constexpr float scrollTop = 308.0f;
    // Readout boxes are 44 high, y 380 to 424, with their labels drawn above them at 366.
    constexpr float readoutTop = 380.0f;

    // Indexed by Readout, so the enum order must match; x and width serve both drawing and finding
    // which readout a press hit.
    struct ReadoutPlace { float x, width; const char* label; const char* unit; juce::Colour colour; };
    const ReadoutPlace places[LoudnessPage::numReadouts] {
        { 54.0f,  160.0f, "INTEGRATED", "LUFS", integratedBlue },
        { 226.0f, 116.0f, "MOMENTARY",  "LUFS", momentaryBlue },
        { 352.0f, 116.0f, "SHORT-TERM", "LUFS", shortTermBlue },
        { 478.0f, 116.0f, "RANGE",      "LU",   rangeGreen },
        { 604.0f, 116.0f, "TRUE PEAK",  "dBTP", red },
    };

    // The zoom-out button's glyph.
    const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);
}

LoudnessPage::LoudnessPage() = default;

// A new record's traces make the kept chart stale. The gate is built once here so each paint's
// currentReadings can ask it for loudness up to the marker; an unmeasured record gets an empty
// gate.
void LoudnessPage::recordChanged()
{
    chartRegion.clear();
    gate = isMeasured() ? GatedLoudness (record->momentaryHistory, meterrules::wholeBlocks (*record)) : GatedLoudness();
}

// The callback is optional, so a page with nobody listening still zooms.
void LoudnessPage::zoomed()
{
    if (onChanged != nullptr)
        onChanged();
}

// Both kept layers follow the switch: the chart picture and the kept texts.
void LoudnessPage::setKeepsLayers (bool shouldKeep)
{
    chartRegion.setKeeping (shouldKeep);
    texts.setKeeping (shouldKeep);
    repaint();
}

void LoudnessPage::setTarget (double lufs)
{
    target = lufs;
    repaint();
}

//==============================================================================
float LoudnessPage::loudnessToY (double lufs) noexcept
{
    // Depth 0 gives the chart's top, 112, and depth 1 its bottom, 282; the header puts -4 LUFS at
    // the top and -56 at the bottom.
    return 112.0f + 170.0f * levelscale::loudnessDepth (lufs);
}

// Example: momentary on and short-term off, a press on momentary is refused and returns false.
// Integrated, range and true peak always flip.
bool LoudnessPage::toggle (std::array<bool, numReadouts>& flags, Readout r) noexcept
{
    // At least one of the two traces is always drawn.
    if (r == momentary && flags[momentary] && ! flags[shortTerm])
        return false;
    if (r == shortTerm && flags[shortTerm] && ! flags[momentary])
        return false;
    flags[(size_t) r] = ! flags[(size_t) r];
    return true;
}

std::array<ReadoutBox, LoudnessPage::numReadouts> LoudnessPage::readouts (const pagereadings::Loudness& r,
                                                                          const std::array<bool, numReadouts>& flags,
                                                                          bool measured, double target, double threshold)
{
    using pagereadings::formatReading;
    // In Readout order, to line up with places. The range shows only for a measured record that
    // has one; otherwise it is formatted as a missing level, the em dash.
    const juce::String values[numReadouts] {
        formatReading (r.integrated),
        formatReading (r.momentary),
        formatReading (r.shortTerm),
        measured && r.hasRange ? meterrules::oneDecimal (r.range) : formatReading (FileMeasurement::missingLevel),
        formatReading (r.truePeak),
    };

    std::array<ReadoutBox, numReadouts> boxes;
    for (int i = 0; i < numReadouts; ++i)
    {
        auto& b = boxes[(size_t) i];
        b.x = places[i].x;
        b.width = places[i].width;
        b.label = places[i].label;
        b.value = values[i];
        b.unit = places[i].unit;
        b.colour = places[i].colour;
        b.lit = flags[(size_t) i];
        b.large = i == integrated;
    }
    // Only a measured record can be off target. The true peak turns red only when it has a value
    // and is over the threshold.
    boxes[integrated].red = measured && meterrules::isOffTarget (r.integrated, target);
    boxes[truePeak].red = ! meterrules::isMissing (r.truePeak) && meterrules::isOverThreshold (r.truePeak, threshold);
    return boxes;
}

// A refused toggle neither repaints nor reports.
void LoudnessPage::toggleReadout (Readout r)
{
    if (! toggle (lit, r))
        return;
    repaint();
    if (onChanged != nullptr)
        onChanged();
}

//==============================================================================
bool LoudnessPage::hitTest (int px, int py)
{
    // In design units, the page claims only four rectangles: the chart, the scroll track, the zoom
    // pair and the readout row. Everywhere else it returns false, so presses reach the panel's
    // controls placed over it.
    const auto p = toDesign ({ (float) px, (float) py });
    const auto x = p.x, y = p.y;
    return (x >= 98.0f && x < 762.0f && y >= 112.0f && y < 282.0f)
        || (x >= 98.0f && x < 716.0f && y >= 308.0f && y < 318.0f)
        || (x >= 722.0f && x < 760.0f && y >= 305.0f && y < 321.0f)
        || (x >= 54.0f && x < 720.0f && y >= 380.0f && y < 424.0f);
}

void LoudnessPage::mouseDown (const juce::MouseEvent& e)
{
    // Any gesture still in progress is dropped before a new press is handled.
    view.cancelGesture();
    const auto p = toDesign (e.position);
    const auto x = p.x, y = p.y;

    // Zoom is checked before scroll because their y bands overlap (305 to 321 against 308 to 318).
    // The two factors are reciprocal, so 0.625 then 1.6 returns to the same zoom.
    if (y >= zoomTop && y <= zoomTop + 16.0f && x >= zoomOutX && x < zoomOutX + 17.0f)
        return zoomBy (0.625f, 0.5f);
    if (y >= zoomTop && y <= zoomTop + 16.0f && x >= zoomInX && x < zoomInX + 17.0f)
        return zoomBy (1.6f, 0.5f);

    // A press in the gap between two boxes (x 215, say) toggles nothing, but still returns, so it
    // never starts a scroll or chart drag.
    if (y >= readoutTop && y <= readoutTop + 44.0f)
    {
        for (int i = 0; i < numReadouts; ++i)
            if (x >= places[i].x && x < places[i].x + places[i].width)
            {
                toggleReadout ((Readout) i);
                break;
            }
        return;
    }

    // No x test here; hitTest's x limit of 716 keeps presses at the zoom buttons' left edge out of
    // the scroll drag.
    if (y >= scrollTop && y <= scrollTop + 10.0f)
        return view.beginScrollDrag (x);

    if (chart.contains (x, y))
        view.beginPlotDrag (x);
}

//==============================================================================
pagereadings::Loudness LoudnessPage::currentReadings() const
{
    // Uses the gate built in recordChanged, not a fresh one each time.
    return pagereadings::loudnessAt (record.get(), gate, markerActive, playheadSeconds);
}

void LoudnessPage::paint (juce::Graphics& g)
{
    // Read once so the marks on the chart and the readout row show the same figures.
    const auto readings = currentReadings();
    const auto shown = visible();

    // The paper, the grid, the band and the traces follow the record, the view and the switches,
    // not the playhead.
    const KeptRegion::Key key { view.getViewStart(), view.getZoom(), (double) lit[range], (double) lit[shortTerm],
                                (double) lit[momentary], (double) hasData() };
    // The callback fills the paper, draws the grid lines that fall on it, then the traces when
    // there is data.
    chartRegion.paint (g, scale, chart, 2.0f, paper, key, [this] (juce::Graphics& cg)
    {
        cg.setColour (paper);
        cg.fillRoundedRectangle (chart, 2.0f);
        paintGridLines (cg, true);
        if (hasData())
            paintTraces (cg);
    });

    // From here on g draws in design units under the page's scale.
    pagedraw::InDesignUnits units (g, scale);
    // Draws the grid line that falls below the paper; the frame drawn later covers it.
    paintGridLines (g, false);
    paintGridLabels (g);

    {
        // Clipped so a target or integrated rule outside -4 to -56 LUFS does not spill past the
        // chart.
        pagedraw::ClipTo clip (g, chart);
        if (hasData())
            paintMarks (g, readings, shown);
        paintTarget (g);
    }

    // Time labels sit at 285, just under the chart's bottom at 282.
    timeaxis::paintTimeLabels (g, shown, 285.0f, texts);

    g.setColour (frame);
    // Offset by half a unit so the one-unit stroke lies on whole units, just outside the chart's
    // edges.
    g.drawRoundedRectangle (97.5f, 111.5f, 665.0f, 171.0f, 2.0f, 1.0f);

    paintScrollBar (g);
    // Zoom-out is shown enabled only above zoom 1.001, zoom-in only below 399.
    paintZoomButton (g, zoomOutX, minusSign, view.getZoom() > 1.001f);
    paintZoomButton (g, zoomInX, "+", view.getZoom() < 399.0f);

    paintReadouts (g, readings);

    texts.draw (g, "TARGET", { 729.0f, 364.0f, 80.0f, 12.0f }, 10.0f, false, juce::Justification::centred, ink.withAlpha (0.8f));

    // The note at the foot says what the momentary and short-term figures mean: the playhead's
    // reading when the marker is on, the last entry otherwise.
    texts.draw (g, markerActive ? "reading at the playhead" : "MOMENTARY and SHORT-TERM show the value at the end",
                    { 430.0f, 468.0f, 270.0f, 12.0f }, 10.0f, false, juce::Justification::centredRight, ink.withAlpha (0.55f));
}

// The traces' columns are laid out from the short-term history's length, so without entries there
// is nothing to plot.
bool LoudnessPage::hasData() const noexcept
{
    return isMeasured() && ! record->shortTermHistory.isEmpty();
}

// Fourteen levels, -4 to -56 in steps of 4, each y cut to a whole unit. A line is on the paper
// when y + 1 is at most 282: -56 lands at 282, so it is the one drawn off the paper. Multiples of
// 12 (-12, -24, -36, -48) get the darker colour.
void LoudnessPage::paintGridLines (juce::Graphics& g, bool onPaper)
{
    // The -56 line lies just below the paper, under the frame.
    for (int level = -4; level >= -56; level -= 4)
    {
        const auto y = (float) (int) loudnessToY (level);
        if ((y + 1.0f <= chart.getBottom()) != onPaper)
            continue;
        g.setColour (level % 12 == 0 ? majorGrid : minorGrid);
        g.fillRect (chart.getX(), y, chart.getWidth(), 1.0f);
    }

    if (! onPaper)
        return;
    g.setColour (verticalGrid);
    // Seven vertical lines at 98 + 83 i, from 181 to 679, split the 664-wide chart into eight
    // equal columns.
    for (int i = 1; i <= 7; ++i)
        g.fillRect ((float) (int) (98.0f + (float) i * 83.0f), chart.getY(), 1.0f, chart.getHeight());
}

// Only the four darker lines get labels; each 12-high box is centred on its line and ends at x 92,
// six units left of the chart.
void LoudnessPage::paintGridLabels (juce::Graphics& g)
{
    // Beside the chart, so they do not meet the lines.
    for (int level = -12; level >= -48; level -= 12)
        texts.draw (g, juce::String (level), { 64.0f, (float) (int) loudnessToY (level) - 6.0f, 28.0f, 12.0f }, 8.0f, false,
                    juce::Justification::centredRight, ink.withAlpha (0.6f));

    texts.draw (g, "LUFS", { 52.0f, 100.0f, 40.0f, 10.0f }, 7.5f, false, juce::Justification::centredRight, ink.withAlpha (0.45f));
}

void LoudnessPage::paintTraces (juce::Graphics& g)
{
    pagedraw::ClipTo clip (g, chart);
    // The same columns serve both traces, laid out from the short-term history's length.
    const auto columns = timeaxis::columnsFor (record->shortTermHistory.size(), view.getViewStart(), view.getZoom());

    // The band is drawn before the traces so they lie over it. The higher loudness gives the
    // smaller y, so top comes from rangeHighLufs.
    if (lit[range] && record->hasLoudnessRange)
    {
        const auto top = loudnessToY (record->rangeHighLufs), bottom = loudnessToY (record->rangeLowLufs);
        g.setColour (rangeGreen.withAlpha (0.14f));
        g.fillRect (chart.getX(), top, chart.getWidth(), bottom - top);
        g.setColour (rangeGreen);
        g.fillRect (chart.getX(), (float) (int) top, chart.getWidth(), 1.0f);
        g.fillRect (chart.getX(), (float) (int) bottom, chart.getWidth(), 1.0f);
    }

    if (lit[shortTerm])
        paintShortTerm (g, columns);
    if (lit[momentary])
        paintMomentary (g, columns);
}

void LoudnessPage::paintMarks (juce::Graphics& g, const pagereadings::Loudness& readings, timeaxis::Visible shown)
{
    // The rule is drawn only when the integrated figure has a value.
    if (lit[integrated] && ! meterrules::isMissing (readings.integrated))
    {
        const auto y = (float) (int) loudnessToY (readings.integrated);
        g.setColour (integratedBlue.withAlpha (0.85f));
        g.fillRect (chart.getX(), y, chart.getWidth(), 1.0f);
        // Above the line, unless that would cross the chart's top (loud files, -6 LUFS and up): below.
        const auto labelTop = y - 11.0f >= chart.getY() + 1.0f ? y - 11.0f : y + 2.0f;
        texts.draw (g, "INTEGRATED", { 105.0f, labelTop, 70.0f, 11.0f }, 8.5f, true, juce::Justification::centredLeft, integratedBlue);
    }

    if (lit[truePeak])
    {
        g.setColour (red.withAlpha (0.85f));
        // Each over is placed by its time in seconds as an 8-unit tick at the chart's top; overs
        // outside the visible span get no x and are skipped.
        for (auto& over : record->truePeakOvers)
            if (auto x = timeaxis::xForSeconds (over.first, shown))
                g.fillRect ((float) *x, 113.0f, 1.0f, 8.0f);
    }

    // The gold playhead line is drawn only when the marker is on and the playhead falls in the
    // visible span.
    if (markerActive)
        if (auto x = timeaxis::xForSeconds (playheadSeconds, shown))
        {
            g.setColour (gold);
            g.fillRect ((float) *x, chart.getY(), 1.0f, chart.getHeight());
        }
}

// For each plot column, the short-term entries it covers give a translucent min-to-max bar and a
// trace point at their mean. Columns without entries are skipped, so the trace runs straight
// across them.
void LoudnessPage::paintShortTerm (juce::Graphics& g, const timeaxis::Columns& columns)
{
    const auto* entries = record->shortTermHistory.begin();
    pagedraw::Trace trace;
    g.setColour (shortTermBlue.withAlpha (0.3f));

    for (int c = 0; c < timeaxis::plotColumns; ++c)
    {
        const auto span = columns.entries (c);
        if (span.isEmpty())
            continue;

        auto smallest = entries[span.getStart()], largest = smallest;
        float sum = 0.0f;
        for (auto i = span.getStart(); i < span.getEnd(); ++i)
        {
            smallest = juce::jmin (smallest, entries[i]);
            largest = juce::jmax (largest, entries[i]);
            sum += entries[i];
        }
        // Example: entries -20, -18 and -22 give a bar from -22 to -18 and a point at -20.
        const auto mean = sum / (float) span.getLength();

        const auto yLow = loudnessToY (smallest), yHigh = loudnessToY (largest);
        // Louder means higher, so yLow exceeds yHigh whenever the column's entries differ; equal
        // entries draw no bar.
        if (yLow > yHigh)
            g.fillRect ((float) (int) (timeaxis::plotLeft + (float) c), yHigh, 1.0f, yLow - yHigh);

        trace.add (timeaxis::plotLeft + (float) c, loudnessToY (mean));
    }

    // The bars are all filled before the trace is stroked over them.
    g.setColour (shortTermBlue);
    trace.stroke (g, 1.1f);
}

void LoudnessPage::paintMomentary (juce::Graphics& g, const timeaxis::Columns& columns)
{
    const auto& history = record->momentaryHistory;
    pagedraw::Trace trace;
    // One point every second column, from the first entry the column covers; the loop stops at the
    // first column past the history's end.
    for (int c = 0; c < timeaxis::plotColumns; c += 2)
    {
        const auto index = columns.firstEntry (c);
        if (index >= history.size())
            break;

        trace.add (timeaxis::plotLeft + (float) c, loudnessToY (history.getUnchecked ((int) index)));
    }

    g.setColour (momentaryBlue.withAlpha (0.8f));
    trace.stroke (g, 0.8f);
}

void LoudnessPage::paintTarget (juce::Graphics& g)
{
    // The rule's label sits above it at the chart's right, x 704 to 758.
    const auto y = (float) (int) loudnessToY (target);
    g.setColour (red.withAlpha (0.8f));
    g.fillRect (chart.getX(), y, chart.getWidth(), 1.0f);
    texts.draw (g, "TARGET " + meterrules::oneDecimal (target), { 704.0f, y - 11.0f, 54.0f, 11.0f }, 8.5f, true,
                    juce::Justification::centredRight, red);
}

void LoudnessPage::paintScrollBar (juce::Graphics& g)
{
    const juce::Rectangle<float> track { timeaxis::plotLeft, scrollTop, TimeView::scrollTrackWidth, 10.0f };
    g.setColour (scrollTrack);
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (scrollThumb);
    // Thumb position and width come from the view, so they follow zoom and scroll.
    g.fillRoundedRectangle (view.thumbX(), scrollTop, view.thumbWidth(), 10.0f, 2.0f);
    g.setColour (scrollOutline);
    g.drawRoundedRectangle (track, 2.0f, 1.0f);
}

void LoudnessPage::paintZoomButton (juce::Graphics& g, float x, const juce::String& glyph, bool enabled)
{
    const juce::Rectangle<float> button { x, zoomTop, 17.0f, 16.0f };
    g.setColour (enabled ? zoomEnabled : zoomDisabled);
    g.fillRoundedRectangle (button, 3.0f);
    texts.draw (g, glyph, button, 12.0f, true, juce::Justification::centred, enabled ? zoomGlyph : zoomGlyphDisabled);
}

void LoudnessPage::paintReadouts (juce::Graphics& g, const pagereadings::Loudness& readings)
{
    // The box border is red when flagged, whatever the lit state, otherwise the readout's colour
    // when lit or plain grey; red or lit borders are drawn thicker. The colour strip at the top
    // dims to 0.22 when unlit, and only integrated's value is large and bold.
    for (auto& b : readouts (readings, lit, isMeasured(), target, threshold))
    {
        texts.draw (g, b.label, { b.x, 366.0f, b.width, 12.0f }, 10.0f, false, juce::Justification::centred, ink.withAlpha (b.lit ? 0.9f : 0.6f));

        g.setColour (readoutBox);
        g.fillRoundedRectangle (b.x, readoutTop, b.width, 44.0f, 2.0f);

        g.setColour (b.red ? red : b.lit ? b.colour : plainBorder);
        g.drawRoundedRectangle (b.x + 0.5f, 380.5f, b.width - 1.0f, 43.0f, 2.0f, b.red || b.lit ? 1.4f : 1.0f);

        g.setColour (b.lit ? b.colour : b.colour.withAlpha (0.22f));
        g.fillRoundedRectangle (b.x + 3.0f, 383.0f, b.width - 6.0f, 3.0f, 1.5f);

        texts.draw (g, b.value, { b.x, 386.0f, b.width, 32.0f }, b.large ? 26.0f : 16.0f, b.large,
                        juce::Justification::centred, b.red ? readoutRedText : readoutText);

        texts.draw (g, b.unit, { b.x, 410.0f, b.width - 5.0f, 10.0f }, 8.0f, false, juce::Justification::centredRight, readoutText.withAlpha ((juce::uint8) 0x8c));
    }
}
