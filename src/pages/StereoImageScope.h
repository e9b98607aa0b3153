#pragma once

#include "engine/FileMeasurement.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The square scope on the Levels page: the whole file's stereo-image density picture (brighter
// where more of the file spent its time), dimmed while the playhead runs with the 100 ms under
// the playhead drawn over it in gold; beside it a key to the shapes and a note on which view is
// showing. Placed in design units; the page's scale is given with each paint.
//
// The density picture does not change while a record is shown, so it is drawn once per record,
// mode and scale into an image aligned with the page's pixels, and that image is laid on the
// paper at every later paint: it looks the same as drawing every cell each time.
class StereoImageScope
{
public:
    // The record stays its owner's; null shows no picture.
    void setRecord (const FileMeasurement*);

    // Empties the overlay; with both pointers given, keeps the first `count` samples of each.
    void setOverlay (const float* left, const float* right, int count);
    int getOverlayCount() const noexcept { return (int) left.size(); }

    // The scope's mode for this paint: the overlay is drawn while the marker is on and holds audio.
    bool isPlaying (bool markerActive) const noexcept { return markerActive && ! left.empty(); }

    // `g` is in the page's own pixels; `scale` takes design units to them.
    void paint (juce::Graphics&, float scale, bool playing);

    // Every non-empty cell of the picture as one rectangle, into a context in design units,
    // clipped to the square. What the kept image holds.
    void paintEveryCell (juce::Graphics&, bool playing) const;

    // Off: every paint draws every cell again (the plain way the kept picture must look like).
    void setKeepsPicture (bool shouldKeep) noexcept { keepsPicture = shouldKeep; }

    // How strongly a cell holding `count` of the picture's `maxCount` samples is drawn.
    static float densityAlpha (juce::uint32 count, juce::uint32 maxCount, bool playing) noexcept;

    // Where a stereo sample pair is drawn: side across, mid up, 60 units per unit.
    static juce::Point<float> pointFor (float l, float r) noexcept;

    static const juce::Rectangle<float> square;

private:
    bool hasPicture() const noexcept;
    // The cells of each row except the columns `skipColumns` gives for it.
    void paintCells (juce::Graphics&, bool playing, const std::function<juce::Range<int> (int row)>& skipColumns) const;
    void paintDensity (juce::Graphics&, float scale, bool playing);
    void paintOverlay (juce::Graphics&);
    void paintGuidesAndKey (juce::Graphics&, bool playing);

    // The picture for one mode at `scale` pixels per design unit: the pixels the square covers
    // completely.
    struct Picture
    {
        juce::Image image;
        float scale = 0.0f;
    };
    Picture pictures[2];   // stopped, playing

    bool keepsPicture = true;

    const FileMeasurement* record = nullptr;
    std::vector<float> left, right;
};
