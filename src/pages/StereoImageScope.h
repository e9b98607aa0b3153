#pragma once

#include "engine/FileMeasurement.h"
#include "pages/KeptRegion.h"
#include "pages/KeptTexts.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The square scope on the Levels page: the whole file's stereo-image density picture (brighter
// where more of the file spent its time), dimmed while the playhead runs with the 100 ms under
// the playhead drawn over it in gold; beside it a key to the shapes and a note on which view is
// showing. Placed in design units; the page's scale is given with each paint.
//
// The density picture does not change while a record is shown, so with its paper it is kept as
// an image per mode (see KeptRegion): it looks the same as drawing every cell each time.
class StereoImageScope
{
public:
    // None shows no picture.
    void setRecord (SharedMeasurement);

    // Empties the overlay; with both pointers given, keeps the first `count` samples of each.
    void setOverlay (const float* left, const float* right, int count);
    int getOverlayCount() const noexcept { return (int) left.size(); }

    // The scope's mode for this paint: the overlay is drawn while the marker is on and holds audio.
    bool isPlaying (bool markerActive) const noexcept { return markerActive && ! left.empty(); }

    // `g` is in the page's own pixels; `scale` takes design units to them. `opening`: the marker is
    // on while the file's audio is still being opened, which the note says.
    void paint (juce::Graphics&, float scale, bool playing, bool opening, KeptTexts&);

    static const juce::String openingNote;

    // Off: every paint draws every cell again (the plain way the kept picture must look like).
    void setKeepsPicture (bool shouldKeep) noexcept;

    // How strongly a cell holding `count` of the picture's `maxCount` samples is drawn.
    static float densityAlpha (juce::uint32 count, juce::uint32 maxCount, bool playing) noexcept;

    // Where a stereo sample pair is drawn: side across, mid up, 60 units per unit.
    static juce::Point<float> pointFor (float l, float r) noexcept;

    static const juce::Rectangle<float> square;
    static const juce::Rectangle<float> noteArea;   // the line under the square that says what it shows

private:
    bool hasPicture() const noexcept;
    // Every non-empty cell as one rectangle, clipped to the square.
    void paintCells (juce::Graphics&, bool playing) const;
    void paintOverlay (juce::Graphics&);
    void paintGuidesAndKey (juce::Graphics&, bool playing, bool opening, KeptTexts&);

    KeptRegion stoppedPicture, playingPicture;
    SharedMeasurement record;
    std::vector<float> left, right;
};
