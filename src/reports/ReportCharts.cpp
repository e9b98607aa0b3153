/*
 * Paints the chart box and its colour key for a one-file report in sheet units. The snapshot's
 * page and kind choose between a loudness-over-time chart, two sample-peak lanes, or a
 * stereo-image density square. Long histories are reduced to one value per whole pixel column
 * through entriesOfColumn: a mean for loudness, a maximum for peaks. keyItems builds the key from
 * the same page and kind tests, and drawKey lays its entries out two to a row and returns the
 * height used so the sheet can continue below. Every drawer returns without drawing when the
 * snapshot has no chart record.
 */
#include "reports/ReportCharts.h"

#include "pages/LevelScale.h"
#include "reports/ReportColours.h"
#include "style/VintageLookAndFeel.h"

#include <cmath>

namespace reportcharts
{
    namespace
    {
        using namespace reportkinds;
        using namespace reportcolours;
        using meterrules::oneDecimal;

        // Truncates toward zero so one-unit lines start on whole sheet units.
        float trunc (float v) { return (float) (int) v; }

        // The grid's numbers take the first 24 units of the box; labels along the left start after them.
        constexpr int gridNumberWidth = 22;
        // 2 units of inset, the 22-unit number column, then 2 units of gap, so labels start 26
        // units in.
        constexpr int integratedLabelLeft = 2 + gridNumberWidth + 2;

        void text (juce::Graphics& g, const juce::String& s, int x, int y, int w, int h,
                   juce::Justification justification)
        {
            // With false, text wider than its box is cut off without an ellipsis.
            g.drawText (s, x, y, w, h, justification, false);
        }

        void fill (juce::Graphics& g, float x, float y, float w, float h)
        {
            g.fillRect (juce::Rectangle<float> (x, y, w, h));
        }

        // Entries [first, end) of a history of `count` entries that land in pixel column `j` of `columns`:
        // every column takes at least one entry, so a short history repeats entries.
        juce::Range<juce::int64> entriesOfColumn (juce::int64 count, juce::int64 columns, juce::int64 j)
        {
            // The products are 64-bit so count * (j + 1) does not overflow on long histories.
            // Example: 10 entries over 4 columns give [0,2), [2,5), [5,7), [7,10). 3 entries over
            // 5 columns give [0,1), [0,1), [1,2), [1,2), [2,3). No range is ever empty.
            const auto first = count * j / columns;
            const auto end = juce::jmax (count * (j + 1) / columns, first + 1);
            return { first, juce::jmin (end, count) };
        }
    }

    //==============================================================================
    std::vector<KeyItem> keyItems (const ReportSnapshot& s)
    {
        std::vector<KeyItem> items;
        const auto* r = s.chartRecord.get();
        if (r == nullptr)
            return items;

        // The overs text is made once because branches on both pages use it.
        const auto overs = meterrules::oversText (r->truePeakOvers.size(), meterrules::oversThreshold (*r, s.threshold));

        // Entry order matters: drawKey puts even positions in the left column and odd positions in
        // the right one.
        if (s.page == PageId::loudness)
        {
            // The full report gets every loudness entry. Each single-topic kind adds only its own
            // entries after the short-term one, and any other loudness kind keeps just the
            // short-term entry.
            const bool full = s.kind == loudnessFullReport;
            items.push_back ({ shortTermBlue, false, "Short-term loudness, over time" });
            if (full || s.kind == loudnessSummary)
            {
                items.push_back ({ integratedBlue, false,
                                   "Integrated " + meterrules::levelText (r->integratedLufs, "--") + " LUFS" });
                items.push_back ({ red, false, "Your target " + oneDecimal (s.target) + " LUFS" });
            }
            // Like the chart's band, this entry needs the record to have a loudness range as well
            // as the right kind.
            if ((full || s.kind == dynamicRange) && r->hasLoudnessRange)
                items.push_back ({ rangeGreen, false, "Loudness range " + oneDecimal (r->loudnessRangeLu) + " LU" });
            if (full || s.kind == loudnessTruePeakLog)
                items.push_back ({ red, true, overs });
        }
        else if (s.page == PageId::levels)
        {
            // The phase report's two entries fill exactly one key row.
            if (s.kind == phaseReport)
            {
                items.push_back ({ peakBlue, false, "Every moment of the track drawn on top of itself" });
                items.push_back ({ peakBlue, false, "Upright is centred, flat is out of phase" });
            }
            else
            {
                items.push_back ({ peakBlue, false, "Sample peak, over time" });
                items.push_back ({ red, false, "Your threshold " + oneDecimal (s.threshold) + " dBTP" });
                items.push_back ({ red, true, overs + ", where they happened" });
            }
        }
        // Pages other than loudness and levels get no entries.
        return items;
    }

    //==============================================================================
    void drawLoudnessChart (juce::Graphics& g, juce::Rectangle<float> box, const ReportSnapshot& s)
    {
        const auto* r = s.chartRecord.get();
        if (r == nullptr)
            return;

        const auto bx = box.getX(), by = box.getY(), bw = box.getWidth(), bh = box.getHeight();
        // A loudness value maps to a point below the box top: levelscale's depth for it times the
        // box height.
        const auto y = [=] (double lufs)
        {
            return by + levelscale::loudnessDepth (lufs) * bh;
        };
        const bool full = s.kind == loudnessFullReport;
        const bool summary = s.kind == loudnessSummary;

        // Grid with its numbers.
        for (int n : { -12, -24, -36, -48 })
        {
            g.setColour (gridGrey);
            fill (g, bx, trunc (y (n)), bw, 1.0f);
            g.setColour (ink.withAlpha ((juce::uint8) 0x80));
            g.setFont (VintageLookAndFeel::plainFont (7.0f));
            text (g, juce::String (n), (int) bx + 2, (int) y (n) - 5, gridNumberWidth, 10, juce::Justification::centredLeft);
        }

        // Short-term loudness, one mean per pixel column. The single-topic kinds keep it faint:
        // there it only tells the reader where in the song things are.
        const auto count = (juce::int64) r->shortTermHistory.size();
        // Columns are the box width truncated to whole units. The trace gets one point per column,
        // at x = bx + j.
        const auto columns = (juce::int64) (int) bw;
        if (count > 0 && columns > 0)
        {
            juce::Path trace;
            for (juce::int64 j = 0; j < columns; ++j)
            {
                const auto entries = entriesOfColumn (count, columns, j);
                // Each point is the mean of its column's entries. A range always holds at least
                // one entry, so the division has a non-zero count.
                double sum = 0.0;
                for (auto i = entries.getStart(); i < entries.getEnd(); ++i)
                    sum += r->shortTermHistory.getUnchecked ((int) i);
                const juce::Point<float> p (bx + (float) j, y (sum / (double) entries.getLength()));
                if (j == 0)
                    trace.startNewSubPath (p);
                else
                    trace.lineTo (p);
            }
            g.setColour (shortTermBlue.withAlpha (full || summary ? 1.0f : 0.35f));
            g.strokePath (trace, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        if ((full || s.kind == dynamicRange) && r->hasLoudnessRange)
        {
            // yHigh lies above yLow on the page, so the band's height is yLow - yHigh. The
            // translucent fill goes down first and the two edge lines over it.
            const auto yHigh = y (r->rangeHighLufs), yLow = y (r->rangeLowLufs);
            g.setColour (rangeGreen.withAlpha ((juce::uint8) 0x33));
            fill (g, bx, yHigh, bw, yLow - yHigh);
            g.setColour (rangeGreen);
            fill (g, bx, trunc (yHigh), bw, 1.0f);
            fill (g, bx, trunc (yLow), bw, 1.0f);
            if (s.kind == dynamicRange)
            {
                g.setFont (VintageLookAndFeel::boldFont (8.0f));
                // The label box spans from 92 to 4 units left of the box's right edge and sits
                // directly above the high line.
                text (g, "RANGE " + oneDecimal (r->loudnessRangeLu) + " LU", (int) (bx + bw) - 92, (int) yHigh - 11,
                      88, 11, juce::Justification::centredRight);
            }
        }

        if ((full || summary) && ! meterrules::isMissing (r->integratedLufs))
        {
            const auto yi = y (r->integratedLufs);
            g.setColour (integratedBlue);
            fill (g, bx, trunc (yi), bw, 1.0f);
            if (summary)
            {
                // Right of the grid's numbers, and under the line where above it would leave the box.
                g.setFont (VintageLookAndFeel::boldFont (8.0f));
                // Example: with the box top at 200 and the line at 205, 194 would leave the box,
                // so the label goes at 207 instead.
                const auto top = (int) yi - 11 >= (int) by ? (int) yi - 11 : (int) yi + 2;
                text (g, "INTEGRATED " + oneDecimal (r->integratedLufs), (int) bx + integratedLabelLeft, top, 120, 11,
                      juce::Justification::centredLeft);
            }
        }

        // Overs are placed by their time over the file's duration, so a positive duration is
        // required. Example: an over at 50 s of a 200 s file in a 668-wide box lands 167 units in.
        if ((full || s.kind == loudnessTruePeakLog) && r->durationSeconds > 0.0)
        {
            g.setColour (red);
            for (auto& over : r->truePeakOvers)
                fill (g, trunc ((float) (over.first / r->durationSeconds) * bw + bx), by, 1.0f, bh);
            if (s.kind == loudnessTruePeakLog)
            {
                g.setFont (VintageLookAndFeel::boldFont (8.0f));
                text (g, juce::String (r->truePeakOvers.size()) + " OVERS", (int) (bx + bw) - 92, (int) by + 3, 88, 11,
                      juce::Justification::centredRight);
            }
        }

        // The target line is drawn last, over the trace, band, integrated line and overs.
        if (full || summary)
        {
            const auto yt = y (s.target);
            g.setColour (red.withAlpha ((juce::uint8) 0xd9));
            fill (g, bx, trunc (yt), bw, 1.0f);
            if (summary)
            {
                g.setFont (VintageLookAndFeel::boldFont (8.0f));
                text (g, "TARGET " + oneDecimal (s.target), (int) (bx + bw) - 92, (int) yt - 11, 88, 11,
                      juce::Justification::centredRight);
            }
        }
    }

    //==============================================================================
    void drawPeakChart (juce::Graphics& g, juce::Rectangle<float> box, const ReportSnapshot& s)
    {
        const auto* r = s.chartRecord.get();
        if (r == nullptr)
            return;

        const auto bx = box.getX(), by = box.getY(), bw = box.getWidth(), bh = box.getHeight();
        // Two lanes share the height with 6 units between them. Example: a box 120 tall gives
        // lanes 57 tall, with lane 0 at the box top and lane 1 63 units below it.
        const auto b = (bh - 6.0f) / 2.0f;

        for (int lane = 0; lane < 2; ++lane)
        {
            const auto t = by + (float) lane * (b + 6.0f);
            const auto yl = [=] (double level)
            {
                return t + levelscale::peakDepth (level) * b;
            };

            g.setColour (gridGrey);
            // A grid line at one tenth of the lane's height.
            fill (g, bx, trunc (t + 0.1f * b), bw, 1.0f);

            // Sample peaks, the largest per pixel column, as bars standing on the lane's bottom.
            const auto& history = lane == 0 ? r->samplePeakLeftHistory : r->samplePeakRightHistory;
            const auto count = (juce::int64) history.size();
            const auto columns = (juce::int64) (int) bw;
            g.setColour (peakBlue.withAlpha ((juce::uint8) 0x99));
            if (count > 0 && columns > 0)
            {
                for (juce::int64 j = 0; j < columns; ++j)
                {
                    const auto entries = entriesOfColumn (count, columns, j);
                    // m starts far below any level and ends as the loudest entry in the column.
                    // Columns whose maximum is under -90, or whose bar would have no height, draw
                    // nothing.
                    auto m = -1.0e9;
                    for (auto i = entries.getStart(); i < entries.getEnd(); ++i)
                        m = juce::jmax (m, (double) history.getUnchecked ((int) i));
                    if (m >= -90.0 && yl (m) < t + b)
                        fill (g, trunc ((float) j + bx), yl (m), 1.0f, t + b - yl (m));
                }
            }

            const auto yThreshold = yl (s.threshold);
            g.setColour (red.withAlpha ((juce::uint8) 0xcc));
            fill (g, bx, trunc (yThreshold), bw, 1.0f);

            // Overs are ticks from the lane top down to the threshold line. They are drawn only
            // when that line lies below the lane top.
            if (r->durationSeconds > 0.0 && yThreshold > t)
            {
                g.setColour (red);
                for (auto& over : r->truePeakOvers)
                    fill (g, trunc ((float) (over.first / r->durationSeconds) * bw + bx), t, 1.0f, yThreshold - t);
            }

            g.setColour (ink.withAlpha ((juce::uint8) 0x73));
            g.setFont (VintageLookAndFeel::boldFont (8.0f));
            text (g, lane == 0 ? "L" : "R", (int) bx + 3, (int) t + 2, 12, 10, juce::Justification::centredLeft);
        }
    }

    //==============================================================================
    void drawImageChart (juce::Graphics& g, juce::Rectangle<float> box, const ReportSnapshot& s)
    {
        const auto* r = s.chartRecord.get();
        if (r == nullptr)
            return;

        // A square 8 units shorter than the box, centred across it and 4 units below its top.
        const auto a = box.getHeight() - 8.0f;
        const auto sx = box.getX() + box.getWidth() / 2.0f - a / 2.0f;
        const auto sy = box.getY() + 4.0f;

        g.setColour (paper);
        g.fillRect (juce::Rectangle<float> (sx, sy, a, a));

        // Up to 65536 cells: not one of them when only a button over the sheet is being redrawn.
        if (r->imageDensityMax > 0 && r->imageDensity != nullptr
            && g.clipRegionIntersects (juce::Rectangle<float> (sx, sy, a, a).getSmallestIntegerContainer()))
        {
            // The square is cut into imageSize x imageSize cells, and the density values are read
            // row by row at row * imageSize + c.
            const auto cell = a / (float) FileMeasurement::imageSize;
            // Alpha follows a log scale against the busiest cell. Example: with a maximum of 999,
            // a cell of 1 gives log10(2) / 3, about 0.10, or alpha 26, and the busiest cell gives
            // 1, or 255.
            const auto f = std::log10 ((double) r->imageDensityMax + 1.0);
            for (int row = 0; row < FileMeasurement::imageSize; ++row)
                for (int c = 0; c < FileMeasurement::imageSize; ++c)
                {
                    const auto n = r->imageDensity[row * FileMeasurement::imageSize + c];
                    if (n == 0)
                        continue;
                    const auto level = std::log10 ((double) n + 1.0) / f;
                    // Levels under 0.05 still get alpha 13, so very sparse cells stay faintly
                    // visible instead of vanishing.
                    const auto alpha = level < 0.05 ? 13 : juce::roundToInt (juce::jlimit (0.0, 1.0, level) * 255.0);
                    g.setColour (peakBlue.withAlpha ((juce::uint8) alpha));
                    // Half a unit of overlap keeps neighbouring cells from leaving seams.
                    g.fillRect (juce::Rectangle<float> ((float) c * cell + sx, (float) row * cell + sy,
                                                        cell + 0.5f, cell + 0.5f));
                }
        }

        // The circle and centre cross go over the cells so they stay visible on dense areas, and
        // the frame is drawn last.
        g.setColour (ink.withAlpha ((juce::uint8) 0x33));
        g.drawEllipse (sx, sy, a, a, 0.8f);
        fill (g, trunc (sx + a / 2.0f), sy, 1.0f, a);
        fill (g, sx, trunc (sy + a / 2.0f), a, 1.0f);

        g.setColour (ink.withAlpha ((juce::uint8) 0x4c));
        g.drawRect (juce::Rectangle<float> (sx, sy, a, a), 0.8f);
    }

    void drawChart (juce::Graphics& g, juce::Rectangle<float> box, const ReportSnapshot& s)
    {
        // Levels pages split by kind: the phase report gets the density square and every other
        // kind the peak lanes. Every non-levels page gets the loudness chart.
        if (s.page == PageId::levels)
        {
            if (s.kind == phaseReport)
                drawImageChart (g, box, s);
            else
                drawPeakChart (g, box, s);
        }
        else
        {
            drawLoudnessChart (g, box, s);
        }
    }

    void drawChartBox (juce::Graphics& g, juce::Rectangle<float> box, const ReportSnapshot& s)
    {
        g.setColour (chartPaper);
        g.fillRect (box);
        g.setColour (ink.withAlpha (0.25f));
        g.drawRect (box, 0.8f);
        drawChart (g, box, s);
    }

    float drawKey (juce::Graphics& g, juce::Rectangle<float> area, const ReportSnapshot& s)
    {
        const auto items = keyItems (s);
        const auto columnWidth = area.getWidth() / 2.0f;
        g.setFont (VintageLookAndFeel::plainFont (8.5f));
        for (size_t i = 0; i < items.size(); ++i)
        {
            // Even entries go in the left half and odd entries in the right, one 12-unit row per
            // pair.
            const auto x = area.getX() + (float) (i % 2) * columnWidth;
            const auto ky = area.getY() + (float) (i / 2) * 12.0f;
            g.setColour (items[i].colour);
            g.fillRect (items[i].tick ? juce::Rectangle<float> (x + 5.0f, ky + 1.0f, 1.6f, 9.0f)
                                      : juce::Rectangle<float> (x, ky + 5.0f, 12.0f, 1.6f));
            g.setColour (ink.withAlpha (0.75f));
            // Text boxes are whole sheet units, as everywhere on the sheet.
            g.drawText (items[i].text, juce::Rectangle<int> ((int) (x + 16.0f), (int) ky, (int) (columnWidth - 20.0f), 11),
                        juce::Justification::centredLeft, true);
        }
        // Rows are rounded up. Example: 3 entries take 2 rows, or 24 units, and no entries take 0.
        return (float) ((items.size() + 1) / 2) * 12.0f;
    }
}
