#pragma once

#include "pages/KeptRegion.h"
#include "pages/PageReadings.h"
#include "pages/ReadoutBox.h"
#include "pages/StereoImageScope.h"
#include "pages/TimePlotPage.h"

#include <array>
#include <vector>

// Will the file distort, and will it survive mono: two sample-peak lanes with the true-peak
// threshold and the moments the true peak went over it, a phase strip, the stereo-image scope,
// five readouts and the count of overs. Draws in design units (860 x 856) under the panel's UI
// scale and takes the mouse only over the lanes and the phase strip, so the panel's controls
// placed over it keep working.
class LevelsPage : public TimePlotPage
{
public:
    enum Readout { peakLeft = 0, peakRight, truePeakLeft, truePeakRight, inMono, numReadouts };

    LevelsPage();

    // Off: bars, trace and the density picture are drawn afresh at every paint instead of kept.
    void setKeepsLayers (bool);
    // The audio under the playhead for the scope; null pointers or a count of 0 empty it.
    void setScopeOverlay (const float* left, const float* right, int count);
    void setPlayheadAudio (const float* left, const float* right, int count) override { setScopeOverlay (left, right, count); }
    void setPlayheadAudioOpening (bool opening) override;
    bool isPlayheadAudioOpening() const noexcept { return audioOpening; }
    int getScopeOverlayCount() const noexcept { return scope.getOverlayCount(); }

    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    static constexpr float leftLaneTop = 124.0f, rightLaneTop = 210.0f, laneHeight = 76.0f;
    // A file whose channels are all measured has a lane for each, up to this many, sharing the
    // box of the two.
    static constexpr int maxLanes = 8;
    static constexpr float lanesBottom = rightLaneTop + laneHeight, channelLaneGap = 3.0f;

    // A level in a lane whose top is `laneTop`: +6 dBFS at the top edge, -54 at the bottom.
    static float levelToY (double dbfs, float laneTop, float height = laneHeight) noexcept;

    struct Lane
    {
        float top, height;
        juce::String name;   // drawn beside it
        int channel;         // whose overs it marks; -1 for every over
    };
    // The lanes of a record: L and R, or one per channel (at most maxLanes) of a file whose channels
    // are all measured.
    static std::vector<Lane> lanesFor (const FileMeasurement*);

    // Under the overs line, for a file whose channel with the highest true peak is not L or R:
    // ", highest true peak in C". Empty otherwise.
    static juce::String loudestChannelNote (const FileMeasurement&);
    // Correlation in the phase strip: +1 at 350, 0 at 378, -1 at 406.
    static float correlationToY (float correlation) noexcept { return 378.0f - correlation * 28.0f; }
    // Where the threshold's label goes: below the line near the lane's top, above it elsewhere.
    static float thresholdLabelTop (double threshold, float laneTop) noexcept;

    static std::array<ReadoutBox, numReadouts> readouts (const pagereadings::Levels&, bool measured, double threshold);

    // "3 true peak overs above -0.3 dBTP", against the threshold they were counted at; when that is
    // not the threshold in force, the line says so ("..., counted when measured").
    static juce::String oversLine (int overs, double countedAbove, double thresholdNow);

private:
    void recordChanged() override;
    // The marker crosses both lanes and the phase strip.
    juce::Range<float> markerSpan() const noexcept override { return { leftLaneTop, leftLaneTop + 286.0f }; }
    juce::Rectangle<float> readingsArea() const noexcept override { return { 42.0f, 644.0f, 776.0f, 62.0f }; }

    void paintLane (juce::Graphics&, const Lane&, const juce::Array<float>& history, const timeaxis::Columns&,
                    timeaxis::Visible, KeptRegion&);
    void paintPhase (juce::Graphics&, const timeaxis::Columns&, int n);
    void paintReadouts (juce::Graphics&);

    StereoImageScope scope;
    bool audioOpening = false;
    KeptRegion phaseRegion;
    std::array<KeptRegion, maxLanes> laneRegions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelsPage)
};
