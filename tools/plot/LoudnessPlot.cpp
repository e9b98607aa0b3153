/*
 * Draws one measured record into an in-memory RGB image. Everything is laid out in sheet units and
 * scaled by width/800, so a wider picture scales up rather than showing more. Each call holds one
 * mutex because the framework's font caches are shared across threads. It draws a title and a
 * figures line, then hands the report sheet's chart and key drawing a snapshot that points at the
 * record without owning it. The PNG function encodes the drawn image, and the chart area function
 * applies the same scaling to give the chart box in pixels.
 */
#include "plot/LoudnessPlot.h"

#include "engine/FigureRules.h"
#include "engine/MeterRules.h"
#include "reports/ReportCharts.h"
#include "reports/ReportColours.h"
#include "style/VintageLookAndFeel.h"

#include <mutex>

namespace loudnessplot
{
    namespace
    {
        using namespace reportcolours;

        // The picture is laid out in sheet units, as the sheet is: 800 of them across, however wide.
        constexpr float unitsAcross = 800.0f;
        // chartTop leaves room above the chart for the title (units 10 to 28) and the figures line
        // (30 to 42). keyRows times 12 units plus keyGap are kept free below it for the key.
        constexpr float margin = 16.0f, chartTop = 52.0f, keyRows = 3.0f, keyGap = 6.0f;

        float scaleOf (int width) { return (float) width / unitsAcross; }

        juce::Rectangle<float> chartBox (int width, int height)
        {
            // The height is turned into sheet units. For example, at 1600x600 the scale is 2,
            // unitsDown is 300, bottom is 300-16-36-6 = 242, and the chart is 190 units high. jmax
            // keeps the chart at least 40 units high even in very short pictures.
            const auto unitsDown = (float) height / scaleOf (width);
            const auto bottom = unitsDown - margin - keyRows * 12.0f - keyGap;
            return { margin, chartTop, unitsAcross - 2.0f * margin, juce::jmax (40.0f, bottom - chartTop) };
        }

        juce::String figuresLine (const FileMeasurement& r, double target, double threshold)
        {
            namespace rules = figurerules;
            // Missing figures become nullopt, so withUnit writes "--" in their place.
            const auto range = r.hasLoudnessRange ? std::optional<double> (r.loudnessRangeLu) : std::nullopt;
            // Gain is the change that reaches the target. For example, a target of -14 with an
            // integrated loudness of -18.5 gives +4.5.
            const auto gain = meterrules::isMissing (r.integratedLufs) ? std::nullopt : std::optional<double> (target - r.integratedLufs);
            const juce::String gap ("     ");
            return "Integrated " + rules::withUnit (rules::loudness, r.integratedLufs, "--", true)
                   + gap + "Range " + rules::withUnit (rules::loudnessUnits, range, "--", true)
                   + gap + "True peak " + rules::withUnit (rules::truePeak, meterrules::truePeak (r), "--", true)
                   + gap + "Length " + rules::text (rules::length, r.durationSeconds, "--")
                   + gap + "Target " + rules::withUnit (rules::loudness, target, "--", true)
                   + gap + "Gain " + rules::withUnit (rules::gain, gain, "--", true)
                   + gap + "Threshold " + rules::withUnit (rules::truePeak, threshold, "--", true);
        }

        // The framework's font and glyph caches are shared by every thread; one picture is drawn at a time.
        std::mutex drawing;
    }

    juce::Rectangle<float> chartArea (int width, int height)
    {
        // This is the same box draw uses, scaled by the transform draw applies, so the result
        // matches the pixels of a picture of that size.
        return chartBox (width, height).transformedBy (juce::AffineTransform::scale (scaleOf (width)));
    }

    juce::Image draw (const FileMeasurement& record, double target, double threshold, int width, int height)
    {
        // The lock covers the whole picture, from making the image to drawing the key.
        std::lock_guard<std::mutex> guard (drawing);
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (paper);
        // From here on every coordinate is in sheet units.
        g.addTransform (juce::AffineTransform::scale (scaleOf (width)));

        // The snapshot the sheet would take of the Loudness page's full report; the record is only
        // lent to it while the picture is drawn.
        ReportSnapshot snapshot;
        snapshot.page = PageId::loudness;
        snapshot.kind = reportkinds::loudnessFullReport;
        snapshot.target = target;
        snapshot.threshold = threshold;
        // The empty deleter means releasing this shared pointer never deletes the caller's record.
        snapshot.chartRecord = SharedMeasurement (&record, [] (const FileMeasurement*) {});

        const auto inner = unitsAcross - 2.0f * margin;
        g.setColour (ink);
        g.setFont (VintageLookAndFeel::boldFont (14.0f));
        // The final true shortens a name too long for the line with an ellipsis, rather than
        // letting it overflow.
        g.drawText (record.fileName, juce::Rectangle<int> ((int) margin, 10, (int) inner, 18), juce::Justification::centredLeft, true);
        g.setColour (ink.withAlpha ((juce::uint8) 0x99));
        g.setFont (VintageLookAndFeel::plainFont (9.5f));
        g.drawText (figuresLine (record, target, threshold), juce::Rectangle<int> ((int) margin, 30, (int) inner, 12),
                    juce::Justification::centredLeft, true);

        const auto box = chartBox (width, height);
        reportcharts::drawChartBox (g, box, snapshot);
        // The key is given only its top-left corner and the chart's width; its height is passed as
        // zero.
        reportcharts::drawKey (g, { box.getX(), box.getBottom() + keyGap, box.getWidth(), 0.0f }, snapshot);
        return image;
    }

    juce::MemoryBlock png (const FileMeasurement& record, double target, double threshold, int width, int height)
    {
        const auto image = draw (record, target, threshold, width, height);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }
}
