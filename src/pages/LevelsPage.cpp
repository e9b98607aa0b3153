/*
 * Draws the levels page: a peak lane per shown channel, the phase strip, the stereo image scope,
 * five readout boxes and a line counting true-peak overs. paint computes one set of time-axis
 * columns from the left sample-peak history's length, shared by every lane and the phase strip.
 * Each lane's and the strip's slow-changing content goes into its own KeptRegion, keyed by view
 * start, zoom, threshold and whether there is data; the playhead marker and readouts are drawn
 * afresh at every paint. Every text goes through KeptTexts. The region keys do not include the
 * record, so recordChanged must clear them.
 */
#include "pages/LevelsPage.h"

#include "engine/MeterRules.h"
#include "pages/LevelScale.h"
#include "pages/PageColours.h"
#include "pages/PageDrawing.h"

using namespace pagecolours;

namespace
{
    const juce::Colour zeroGrid { 0xffb9c3c9 };
    const juce::Colour otherGrid { 0xffdbd7cd };
    const juce::Colour outOfPhase { 0xffa2635e };

    // Its bounds match the second band that hitTest accepts.
    const juce::Rectangle<float> phaseStrip { 98.0f, 346.0f, 664.0f, 64.0f };
    constexpr float readoutWidth = 142.0f;
    // Full lanes draw a grid line and a label for each level; narrow lanes draw grid lines only at
    // 0, -24 and -48 and a label only at 0.
    constexpr int laneGridLevels[] { 0, -6, -12, -24, -36, -48 };

    struct ReadoutPlace { const char* label; const char* unit; };
    // Indexed in the order of the readout indices, peakLeft first and inMono last; the mono unit
    // stays empty here and is filled in readouts when a mono reading exists.
    const ReadoutPlace places[LevelsPage::numReadouts] {
        { "PEAK L", "dBFS" }, { "PEAK R", "dBFS" }, { "TRUE PEAK L", "dBTP" }, { "TRUE PEAK R", "dBTP" }, { "IN MONO", "" },
    };
}

LevelsPage::LevelsPage() = default;

void LevelsPage::recordChanged()
{
    scope.setRecord (record);
    // The images would otherwise survive a new record whose view start, zoom and threshold happen
    // to match the old key.
    phaseRegion.clear();
    for (auto& region : laneRegions)
        region.clear();
}

void LevelsPage::setKeepsLayers (bool shouldKeep)
{
    phaseRegion.setKeeping (shouldKeep);
    for (auto& region : laneRegions)
        region.setKeeping (shouldKeep);
    scope.setKeepsPicture (shouldKeep);
    texts.setKeeping (shouldKeep);
    repaint();
}

void LevelsPage::setScopeOverlay (const float* left, const float* right, int count)
{
    // Read before setOverlay, which changes the count being compared.
    const auto wasShown = scope.getOverlayCount() > 0;
    scope.setOverlay (left, right, count);
    // An overlay coming or going changes the scope's mode and its note; a new one only the square.
    if (wasShown != (scope.getOverlayCount() > 0))
        repaint();
    else if (wasShown)
        repaintDesign (StereoImageScope::square.expanded (2.0f));
}

void LevelsPage::setPlayheadAudioOpening (bool opening)
{
    // Returning early spares a repaint of the note area while nothing changes.
    if (opening == audioOpening)
        return;
    audioOpening = opening;
    repaintDesign (StereoImageScope::noteArea);
}

//==============================================================================
float LevelsPage::levelToY (double dbfs, float laneTop, float height) noexcept
{
    // Example: 0 dBFS has a depth of 6 / 60 = 0.1, so in a lane 100 units tall it lies 10 units
    // below the top.
    return laneTop + height * levelscale::peakDepth (dbfs);
}

std::vector<LevelsPage::Lane> LevelsPage::lanesFor (const FileMeasurement* record)
{
    // Channel -1 tells paint to take the left or right sample-peak history by lane index instead
    // of a per-channel one.
    if (record == nullptr || ! record->measured || ! record->measuresAllChannels())
        return { { leftLaneTop, laneHeight, "L", -1 }, { rightLaneTop, laneHeight, "R", -1 } };

    const auto count = juce::jmin (maxLanes, (int) record->channelPeakHistories.size());
    // The lanes share the span from leftLaneTop to lanesBottom less one gap between each pair;
    // tops and heights are truncated to whole units so grid lines land on whole pixels.
    const auto height = (lanesBottom - leftLaneTop - channelLaneGap * (float) (count - 1)) / (float) count;
    std::vector<Lane> lanes;
    for (int c = 0; c < count; ++c)
        lanes.push_back ({ (float) (int) (leftLaneTop + (float) c * (height + channelLaneGap)), (float) (int) height,
                           meterrules::channelName (*record, c), c });
    return lanes;
}

juce::String LevelsPage::loudestChannelNote (const FileMeasurement& record)
{
    const auto loudest = meterrules::loudestChannel (record);
    // A note is made only when the loudest channel is beyond the front pair (index 2 or more) and
    // a true peak was measured.
    if (loudest < 2 || meterrules::isMissing (meterrules::truePeak (record)))
        return {};
    return ", highest true peak in " + meterrules::channelName (record, loudest);
}

float LevelsPage::thresholdLabelTop (double dbtp, float laneTop) noexcept
{
    const auto y = levelToY (dbtp, laneTop);
    return y - laneTop < 13.0f ? (float) (int) (y + 1.0f) : (float) (int) (y - 11.0f);
}

std::array<ReadoutBox, LevelsPage::numReadouts> LevelsPage::readouts (const pagereadings::Levels& r, bool measured,
                                                                      double threshold)
{
    using pagereadings::formatReading;
    const double levels[] { r.peakLeft, r.peakRight, r.truePeakLeft, r.truePeakRight };

    std::array<ReadoutBox, numReadouts> boxes;
    for (int i = 0; i < numReadouts; ++i)
    {
        auto& b = boxes[(size_t) i];
        // Boxes 152 units apart and 142 wide leave a 10-unit gap; the fifth starts at 662.
        b.x = 54.0f + 152.0f * (float) i;
        b.width = readoutWidth;
        b.label = places[i].label;
        b.unit = places[i].unit;
        // Only the four peak boxes take a level value; the mono box is filled below.
        if (i < inMono)
            b.value = formatReading (levels[i]);
    }

    // Nothing is red before a measurement exists, whatever the readings say.
    boxes[peakLeft].red = measured && meterrules::isFullScale (r.peakLeft);
    boxes[peakRight].red = measured && meterrules::isFullScale (r.peakRight);
    boxes[truePeakLeft].red = measured && meterrules::isOverThreshold (r.truePeakLeft, threshold);
    boxes[truePeakRight].red = measured && meterrules::isOverThreshold (r.truePeakRight, threshold);

    auto& mono = boxes[inMono];
    if (r.hasMono)
    {
        mono.value = meterrules::monoWord (r.monoLossLu);
        mono.unit = "-" + meterrules::oneDecimal (r.monoLossLu) + " LU";
        mono.red = measured && meterrules::monoVerdict (r.monoLossLu) == meterrules::MonoVerdict::collapses;
    }
    else
    {
        mono.value = formatReading (FileMeasurement::missingLevel);
    }
    return boxes;
}

juce::String LevelsPage::oversLine (int overs, double countedAbove, double thresholdNow)
{
    // The suffix appears when the threshold the overs were counted at differs from the current
    // one.
    return meterrules::oversText (overs, countedAbove)
         + (meterrules::sameThreshold (countedAbove, thresholdNow) ? "" : ", counted when measured");
}

//==============================================================================
bool LevelsPage::hitTest (int px, int py)
{
    const auto p = toDesign ({ (float) px, (float) py });
    // Design coordinates of the peak lane box and the phase strip; outside them the page declines
    // the mouse.
    return p.x >= 98.0f && p.x < 762.0f && ((p.y >= 124.0f && p.y < 286.0f) || (p.y >= 346.0f && p.y < 410.0f));
}

void LevelsPage::mouseDown (const juce::MouseEvent& e)
{
    // Any gesture in progress ends before a new press is handled, whether or not it lands on a
    // plot.
    view.cancelGesture();
    // Every place the page takes the mouse is a plot.
    if (hitTest (e.x, e.y))
        view.beginPlotDrag (toDesign (e.position).x);
}

//==============================================================================
void LevelsPage::paint (juce::Graphics& g)
{
    // Zero when unmeasured, which leaves the columns empty and the plots without data.
    const auto n = isMeasured() ? record->samplePeakLeftHistory.size() : 0;
    const auto columns = timeaxis::columnsFor (n, view.getViewStart(), view.getZoom());
    const auto shown = visible();

    {
        pagedraw::InDesignUnits units (g, scale);
        texts.draw (g, "dBFS", { 52.0f, 110.0f, 40.0f, 10.0f }, 7.5f, false, juce::Justification::centredRight, ink.withAlpha (0.45f));
    }

    // Static, so the reference taken below stays valid for the whole paint.
    static const juce::Array<float> noHistory;
    const auto lanes = lanesFor (record.get());
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        const auto& history = ! isMeasured() ? noHistory
                            : lanes[i].channel >= 0 ? record->channelPeakHistories[(size_t) lanes[i].channel]
                            : i == 0 ? record->samplePeakLeftHistory : record->samplePeakRightHistory;
        // Each lane keeps its own region, matched by index, so lanes of different heights never
        // share an image.
        paintLane (g, lanes[i], history, columns, shown, laneRegions[i]);
    }
    paintPhase (g, columns, n);

    {
        pagedraw::InDesignUnits units (g, scale);
        timeaxis::paintTimeLabels (g, shown, 414.0f, texts);

        // The marker spans from leftLaneTop through 286 design units.
        if (markerActive && shownDuration() > 0.0)
            if (auto x = timeaxis::xForSeconds (playheadSeconds, shown))
            {
                g.setColour (gold.withAlpha (0.8f));
                g.fillRect ((float) *x, leftLaneTop, 1.0f, 286.0f);
            }

        paintReadouts (g);

        // Loudness and peaks take every channel of a wide file; these stay with the front pair.
        if (isMeasured() && record->measuresAllChannels())
        {
            texts.draw (g, "L AND R ONLY", { 560.0f, 349.0f, 196.0f, 10.0f }, 7.5f, true, juce::Justification::centredRight,
                        ink.withAlpha (0.6f));
            texts.draw (g, "IN MONO, phase and stereo image: L and R only", { 42.0f, 705.0f, 772.0f, 10.0f }, 8.0f, false,
                        juce::Justification::centredRight, ink.withAlpha ((juce::uint8) 0x8c));
        }
    }

    // The scope is given KeptTexts too, so its labels share the page's text images.
    scope.paint (g, scale, scope.isPlaying (markerActive), markerActive && audioOpening, texts);

    pagedraw::InDesignUnits units (g, scale);
    const auto channelNote = isMeasured() ? loudestChannelNote (*record) : juce::String();
    // With a channel note the box starts further left and is wider, keeping its right edge at 818
    // either way.
    texts.draw (g, (isMeasured() ? oversLine (record->truePeakOvers.size(), meterrules::oversThreshold (*record, threshold), threshold)
                                 : oversLine (0, threshold, threshold)) + channelNote,
                    { channelNote.isEmpty() ? 500.0f : 300.0f, 830.0f, channelNote.isEmpty() ? 318.0f : 518.0f, 12.0f },
                    10.0f, false, juce::Justification::centredRight, ink.withAlpha ((juce::uint8) 0x8c));

}

void LevelsPage::paintLane (juce::Graphics& g, const Lane& place, const juce::Array<float>& history,
                            const timeaxis::Columns& columns, timeaxis::Visible shown, KeptRegion& region)
{
    const auto top = place.top, height = place.height;
    // The two lanes of a stereo file carry the whole scale; a lane of many shares the box and keeps
    // the grid and labels that fit.
    const auto full = height >= laneHeight;
    const auto levelY = [&] (double level) { return levelToY (level, top, height); };
    const juce::Rectangle<float> lane { timeaxis::plotLeft, top, (float) timeaxis::plotColumns, height };
    const auto bottom = lane.getBottom();
    const auto thresholdY = levelY (threshold);
    // A lane can be empty while the columns are not, as when an unmeasured record yields
    // noHistory.
    const auto hasData = columns.n > 0 && ! history.isEmpty();

    // Paper, grid, threshold, bars and over marks follow the record, the view and the threshold,
    // not the playhead.
    const KeptRegion::Key key { view.getViewStart(), view.getZoom(), threshold, (double) hasData };
    region.paint (g, scale, lane, 2.0f, paper, key, [&] (juce::Graphics& lg)
    {
        lg.setColour (paper);
        // Painted first and opaque, as KeptRegion's draw requires.
        lg.fillRoundedRectangle (lane, 2.0f);

        for (int level : laneGridLevels)
        {
            if (! full && level != 0 && level != -24 && level != -48)
                continue;
            lg.setColour (level == 0 ? zeroGrid : otherGrid);
            lg.fillRect (lane.getX(), (float) (int) levelY (level), lane.getWidth(), 1.0f);
        }

        lg.setColour (red.withAlpha (0.8f));
        lg.fillRect (lane.getX(), (float) (int) thresholdY, lane.getWidth(), 1.0f);
        // Among narrow lanes only the topmost carries the threshold label, placed just under its
        // line.
        if (full || top == leftLaneTop)
        {
            lg.setColour (red);
            pagedraw::text (lg, "TRUE PEAK " + meterrules::oneDecimal (threshold),
                            { 666.0f, full ? thresholdLabelTop (threshold, top) : (float) (int) (thresholdY + 1.0f), 92.0f, 11.0f },
                            8.5f, true, juce::Justification::centredRight);
        }

        if (! hasData)
            return;

        // Clips to the lane so bars reaching past the plot, and over marks, stay inside it.
        pagedraw::ClipTo clip (lg, lane);
        lg.setColour (peakBlue.withAlpha (0.55f));
        const auto* entries = history.begin();
        for (int c = 0; c < timeaxis::plotColumns; ++c)
        {
            const auto span = columns.entries (c);
            if (span.isEmpty() || span.getStart() >= history.size())
                continue;

            auto largest = entries[span.getStart()];
            // Bounded by the history's own size as well, since the columns were laid out for the
            // left history's length, which this one may not match.
            for (auto i = span.getStart() + 1; i < juce::jmin (span.getEnd(), (juce::int64) history.size()); ++i)
                largest = juce::jmax (largest, entries[i]);

            const auto y = levelY (largest);
            // Levels at or below -90 draw no bar, nor does a level that lies on or below the
            // bottom edge.
            if (largest >= -90.0f && y < bottom)
                lg.fillRect ((float) (int) (timeaxis::plotLeft + (float) c), y, 1.0f, bottom - y);
        }

        // Marks run from just under the top to the threshold line, so they are skipped when the
        // line sits at the very top.
        if (! shown.isEmpty() && thresholdY > top + 1.0f)
        {
            lg.setColour (red.withAlpha (0.95f));
            const auto& overs = record->truePeakOvers;
            // A per-channel lane shows only its own channel's overs; the L and R pair show all of
            // them.
            for (int i = 0; i < overs.size(); ++i)
                if (place.channel < 0 || record->truePeakOverChannels[i] == place.channel)
                    if (auto x = timeaxis::xForSeconds (overs.getReference (i).first, shown))
                        lg.fillRect ((float) *x, top + 1.0f, 1.0f, thresholdY - (top + 1.0f));
        }
    });

    pagedraw::InDesignUnits units (g, scale);
    // Beside the lane, so they do not meet what it holds.
    for (int level : laneGridLevels)
        if (full || level == 0)
            texts.draw (g, juce::String (level), { 64.0f, (float) (int) levelY (level) - 6.0f, 28.0f, 12.0f }, full ? 8.0f : 7.0f,
                        false, juce::Justification::centredRight, ink.withAlpha (0.6f));

    texts.draw (g, place.name, { 770.0f, (float) ((int) (top + height / 2.0f) - 10), 40.0f, 20.0f },
                    full ? 15.0f : 10.0f, true, juce::Justification::centred, ink.withAlpha (0.45f));

    g.setColour (frame);
    // Half-unit offsets put a 1-unit stroke on whole pixels around the lane.
    g.drawRoundedRectangle (97.5f, top - 0.5f, 665.0f, height + 1.0f, 2.0f, 1.0f);
}

void LevelsPage::paintPhase (juce::Graphics& g, const timeaxis::Columns& columns, int n)
{
    // The trace is drawn only when the correlation history matches n in length, since the columns
    // were laid out for n entries.
    const auto hasTrace = n > 0 && record->correlationHistory.size() == n;

    // Paper, grid and trace follow the record and the view.
    phaseRegion.paint (g, scale, phaseStrip, 2.0f, paper, { view.getViewStart(), view.getZoom(), (double) hasTrace },
                       [&] (juce::Graphics& pg)
    {
        pg.setColour (paper);
        pg.fillRoundedRectangle (phaseStrip, 2.0f);
        pg.setColour (red.withAlpha (0.05f));
        // A faint red tint over the strip's lower half, from 378 to its bottom at 410.
        pg.fillRect (98.0f, 378.0f, 664.0f, 32.0f);

        for (float c : { 1.0f, 0.5f, 0.0f, -0.5f, -1.0f })
        {
            const auto y = (float) (int) correlationToY (c);
            pg.setColour (c == 0.0f ? zeroGrid : otherGrid);
            pg.fillRect (98.0f, y, 664.0f, 1.0f);

            const juce::Rectangle<float> labelBox { 104.0f, y - 6.0f, 120.0f, 12.0f };
            // Only the top, middle and bottom lines are labelled; the half lines carry grid only.
            if (c == 1.0f || c == 0.0f)
            {
                pg.setColour (ink.withAlpha (0.6f));
                pagedraw::text (pg, c == 1.0f ? "MONO" : "WIDE", labelBox, 7.5f, true, juce::Justification::centredLeft);
            }
            else if (c == -1.0f)
            {
                pg.setColour (outOfPhase);
                pagedraw::text (pg, "OUT OF PHASE", labelBox, 7.5f, true, juce::Justification::centredLeft);
            }
        }

        if (! hasTrace)
            return;

        pagedraw::ClipTo clip (pg, phaseStrip);
        const auto* entries = record->correlationHistory.begin();
        pagedraw::Trace trace;
        for (int c = 0; c < timeaxis::plotColumns; ++c)
        {
            const auto span = columns.entries (c);
            if (span.isEmpty())
                continue;

            auto smallest = entries[span.getStart()];
            // Each column shows its lowest correlation, so a brief dip stays visible when zoomed
            // out.
            for (auto i = span.getStart() + 1; i < span.getEnd(); ++i)
                smallest = juce::jmin (smallest, entries[i]);

            trace.add (timeaxis::plotLeft + (float) c, correlationToY (smallest));
        }
        pg.setColour (gold);
        trace.stroke (pg, 1.1f);
    });

    pagedraw::InDesignUnits units (g, scale);
    g.setColour (frame);
    g.drawRoundedRectangle (97.5f, 345.5f, 665.0f, 65.0f, 2.0f, 1.0f);
}

void LevelsPage::paintReadouts (juce::Graphics& g)
{
    // Read at every paint, since the readings follow the playhead.
    const auto readings = pagereadings::levelsAt (record.get(), markerActive, playheadSeconds);
    for (auto& b : readouts (readings, isMeasured(), threshold))
    {
        texts.draw (g, b.label, { b.x, 648.0f, b.width, 12.0f }, 10.0f, false, juce::Justification::centred, ink.withAlpha (0.9f));

        g.setColour (readoutBox);
        g.fillRoundedRectangle (b.x, 662.0f, b.width, 40.0f, 2.0f);

        g.setColour (b.red ? red : plainBorder);
        g.drawRoundedRectangle (b.x + 0.5f, 662.5f, b.width - 1.0f, 39.0f, 2.0f, b.red ? 1.4f : 1.0f);

        // Values of seven or more characters drop to a smaller size to fit the box.
        texts.draw (g, b.value, { b.x, 666.0f, b.width, 30.0f }, b.value.length() < 7 ? 16.0f : 13.0f, false,
                        juce::Justification::centred, b.red ? readoutRedText : readoutText);

        if (b.unit.isNotEmpty())
        {
            // Inset 5 units from the right edge, under the value.
            texts.draw (g, b.unit, { b.x, 688.0f, b.width - 5.0f, 10.0f }, 8.0f, false,
                            juce::Justification::centredRight, readoutText.withAlpha (0.55f));
        }
    }
}
