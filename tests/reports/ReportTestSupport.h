#pragma once

#include "engine/FileMeasurement.h"
#include "reports/ReportSnapshot.h"
#include "support/MessagePump.h"
#include "support/TestPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

// Measurements made up in the test, so every figure on a report is known exactly.
namespace reporttest
{
    // A stereo file that passes everything at the default target and threshold: -14.2 LUFS,
    // range 6.3 LU, true peaks -1.4 / -1.1 dBTP, 187.4 s (3:07), with histories of one entry
    // per 100 ms that rise from -30 to -8 LUFS and peaks from -20 to -2 dBFS.
    inline std::shared_ptr<FileMeasurement> record (const juce::String& name = "Closing Credits.wav")
    {
        auto r = std::make_shared<FileMeasurement>();
        r->path = "/music/" + name;
        r->fileName = name;
        r->sampleRate = 48000.0;
        r->channelsMeasured = 2;
        r->durationSeconds = 187.4;
        r->lengthInSamples = (juce::int64) (187.4 * 48000.0);
        r->measured = true;
        r->integratedLufs = -14.2;
        r->loudnessRangeLu = 6.3;
        r->hasLoudnessRange = true;
        r->rangeLowLufs = -19.0;
        r->rangeHighLufs = -12.7;
        r->truePeakLeftDbtp = -1.4;
        r->truePeakRightDbtp = -1.1;
        r->samplePeakMaxDbfs = -2.0;
        r->monoLossLu = 0.4;
        r->negativeCorrelationSeconds = 0.0;
        r->sideToMidRatio = 0.31;
        r->oversThresholdDbtp = -0.3;
        const int blocks = 1874;
        for (int i = 0; i < blocks; ++i)
        {
            const auto f = (float) i / (float) (blocks - 1);
            r->momentaryHistory.add (-30.0f + 22.0f * f);
            r->shortTermHistory.add (-30.0f + 22.0f * f);
            r->correlationHistory.add (0.8f - 0.5f * f);
            r->samplePeakLeftHistory.add (-20.0f + 18.0f * f);
            r->samplePeakRightHistory.add (-21.0f + 18.0f * f);
            r->truePeakLeftHistory.add (-19.4f + 18.0f * f);
            r->truePeakRightHistory.add (-19.1f + 18.0f * f);
        }
        // A soft blob round the centre of the stereo image.
        for (int row = 96; row < 160; ++row)
            for (int c = 112; c < 144; ++c)
                r->imageDensity[row * FileMeasurement::imageSize + c] = (uint32_t) (1 + (row % 7) * (c % 5));
        r->imageDensityMax = 25;
        return r;
    }

    inline void addOvers (FileMeasurement& r, std::initializer_list<std::pair<double, double>> overs)
    {
        for (auto& over : overs)
            r.truePeakOvers.add (over);
    }

    inline juce::Time fixedTime()
    {
        return juce::Time (2026, 2, 14, 9, 41, 7, 0, true); // 14 March 2026, 09:41:07 local
    }

    inline ReportSnapshot snapshotOf (PageId page, int kind, const SharedMeasurement& r,
                                      double target = -14.0, double threshold = -0.3)
    {
        auto s = ReportSnapshot::forFile (page, kind, r, target, threshold, fixedTime());
        EXPECT_TRUE (s.has_value());
        return s.value_or (ReportSnapshot {});
    }

    using testpictures::distance;

    // Whether some pixel of `area` is within `tolerance` of `colour`.
    inline bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                    return true;
        return false;
    }

    // Saves an image into the build folder for a person to look at.
    inline void save (const juce::Image& image, const juce::String& name)
    {
        testpictures::saveInBuildFolder (image, "report-shots/" + name + ".png");
    }
}
