/*
 * Draws the Levels page's stereo scope: a density picture of where the file's sample pairs fell, a
 * gold overlay of the audio under the playhead, guide lines, a key and a note. paint hands the
 * mode's KeptRegion a callback that fills the paper and draws the cells through paintCells, then
 * draws the overlay (only while playing), guides, key and note. setRecord clears both kept
 * pictures so the next paint draws the new record's density. setOverlay copies the caller's
 * samples into owned vectors, so later paints do not depend on the caller's buffers.
 */
#include "pages/StereoImageScope.h"

#include "pages/PageColours.h"
#include "pages/PageDrawing.h"

#include <cmath>

using namespace pagecolours;

// The scope in design units, x 134 to 254 and y 470 to 590; its centre (194, 530) is where
// pointFor puts a silent sample pair.
const juce::Rectangle<float> StereoImageScope::square { 134.0f, 470.0f, 120.0f, 120.0f };
const juce::Rectangle<float> StereoImageScope::noteArea { 280.0f, 576.0f, 446.0f, 12.0f };

namespace
{
    // The square's 120 units shared among imageSize cells per side; column c starts at the
    // square's left edge plus c times this pitch.
    constexpr float cellPitch = 120.0f / (float) FileMeasurement::imageSize;   // 0.46875
    // Cells overlap their neighbours a little so no seams show once scaled.
    constexpr float cellSize = 0.96875f;

    // A shape and its meaning, drawn as two columns by paintGuidesAndKey; the last row is drawn as
    // the warning.
    struct KeyRow { const char* shape; const char* meaning; };
    const KeyRow keyRows[] {
        { "A vertical line up the middle", "mono" },
        { "A tall narrow blob", "mostly mono, some width" },
        { "A fat round blob", "wide stereo" },
        { "Leaning left or right", "more energy that side" },
        { "A flat horizontal line", "cancelling - the one that matters" },
    };
}

void StereoImageScope::setRecord (SharedMeasurement newRecord)
{
    record = std::move (newRecord);
    // Both kept pictures still show the old record's cells; clearing them makes the next paint of
    // either mode draw the new density.
    stoppedPicture.clear();
    playingPicture.clear();
}

void StereoImageScope::setOverlay (const float* l, const float* r, int count)
{
    // Clearing first means a null pointer or a count of 0 or less leaves an empty overlay, which
    // turns isPlaying false.
    left.clear();
    right.clear();
    if (l != nullptr && r != nullptr && count > 0)
    {
        left.assign (l, l + count);
        right.assign (r, r + count);
    }
}

float StereoImageScope::densityAlpha (juce::uint32 count, juce::uint32 maxCount, bool playing) noexcept
{
    // Log scale, so sparse cells still show: b = log10(count + 1) / log10(max + 1), 1 for the
    // fullest cell. Example: max 999, count 9 gives b = 1/3; stopped it is drawn at 0.333, playing
    // at 0.0333, as playing divides by ten (floor 0.02) to dim the picture under the overlay. max
    // must be above 0, which hasPicture checks before paintCells calls this.
    const auto b = (float) (std::log10 ((double) count + 1.0) / std::log10 ((double) maxCount + 1.0));
    return playing ? juce::jlimit (0.02f, 1.0f, b * 0.1f) : juce::jlimit (0.06f, 1.0f, b);
}

juce::Point<float> StereoImageScope::pointFor (float l, float r) noexcept
{
    // Side (r - l) / 2 moves across and mid (l + r) / 2 moves up from (194, 530). Example: l = r =
    // 0.5 gives (194, 500), on the M line; l = 1, r = -1 gives (134, 530), the L end of the
    // horizontal line, so cancelling audio lies flat.
    return { 194.0f + (r - l) * 0.5f * 60.0f, 530.0f - (l + r) * 0.5f * 60.0f };
}

const juce::String StereoImageScope::openingNote ("Opening the file to show the audio under the playhead...");

void StereoImageScope::paint (juce::Graphics& g, float scale, bool playing, bool opening, KeptTexts& texts)
{
    // The paper and the picture change only with the record; kept apart for each mode.
    (playing ? playingPicture : stoppedPicture).paint (g, scale, square, 2.0f, paper, {}, [this, playing] (juce::Graphics& pg)
    {
        // The paper is drawn inside the callback so the kept image holds it with the cells.
        pg.setColour (paper);
        pg.fillRoundedRectangle (square, 2.0f);
        paintCells (pg, playing);
    });

    // The overlay, guides and key below are given in design units, like the square.
    pagedraw::InDesignUnits units (g, scale);
    if (playing)
        paintOverlay (g);
    paintGuidesAndKey (g, playing, opening, texts);
}

void StereoImageScope::setKeepsPicture (bool shouldKeep) noexcept
{
    stoppedPicture.setKeeping (shouldKeep);
    playingPicture.setKeeping (shouldKeep);
}

bool StereoImageScope::hasPicture() const noexcept
{
    // The density grid must exist and have a non-zero maximum; that maximum is densityAlpha's
    // divisor.
    return record != nullptr && record->measured && record->imageDensityMax > 0 && record->imageDensity != nullptr;
}

void StereoImageScope::paintCells (juce::Graphics& g, bool playing) const
{
    if (! hasPicture())
        return;

    pagedraw::ClipTo clip (g, square);
    const auto* cells = record->imageDensity;
    for (int row = 0; row < FileMeasurement::imageSize; ++row)
        for (int column = 0; column < FileMeasurement::imageSize; ++column)
            if (const auto k = cells[row * FileMeasurement::imageSize + column]; k > 0)
            {
                g.setColour (peakBlue.withAlpha (densityAlpha (k, record->imageDensityMax, playing)));
                // Each cell is placed by the pitch but drawn cellSize wide, so it reaches over its
                // neighbours.
                g.fillRect (square.getX() + (float) column * cellPitch, square.getY() + (float) row * cellPitch,
                            cellSize, cellSize);
            }
}

void StereoImageScope::paintOverlay (juce::Graphics& g)
{
    pagedraw::ClipTo clip (g, square);
    g.setColour (gold.withAlpha (0.75f));
    for (size_t i = 0; i < left.size(); ++i)
    {
        // A missing right sample counts as 0.
        const auto p = pointFor (left[i], i < right.size() ? right[i] : 0.0f);
        // The clip keeps points with amplitudes beyond the square's reach from spilling outside
        // it.
        g.fillRect (p.x, p.y, 1.3f, 1.3f);
    }
}

void StereoImageScope::paintGuidesAndKey (juce::Graphics& g, bool playing, bool opening, KeptTexts& texts)
{
    // A circle and a cross through the centre (194, 530), just inside the square.
    g.setColour (ink.withAlpha ((juce::uint8) 0x2e));
    g.drawEllipse (136.0f, 472.0f, 116.0f, 116.0f, 0.8f);
    g.fillRect (194.0f, 472.0f, 1.0f, 116.0f);
    g.fillRect (136.0f, 530.0f, 116.0f, 1.0f);

    const auto marks = ink.withAlpha ((juce::uint8) 0x8c);
    // The marks sit where pointFor sends pure mid, pure left and pure right.
    texts.draw (g, "M", { 186.0f, 472.0f, 16.0f, 10.0f }, 8.0f, true, juce::Justification::centred, marks);
    texts.draw (g, "L", { 136.0f, 524.0f, 12.0f, 12.0f }, 8.0f, true, juce::Justification::centred, marks);
    texts.draw (g, "R", { 240.0f, 524.0f, 12.0f, 12.0f }, 8.0f, true, juce::Justification::centred, marks);

    g.setColour (frame);
    // The frame is drawn half a unit outside the square.
    g.drawRoundedRectangle (133.5f, 469.5f, 121.0f, 121.0f, 2.0f, 1.0f);

    // Five rows, 18 units apart from y 482; only the fifth (i == 4) is the warning row, red in
    // both columns.
    for (int i = 0; i < 5; ++i)
    {
        const auto y = 482.0f + 18.0f * (float) i;
        const auto warning = i == 4;
        texts.draw (g, keyRows[i].shape, { 280.0f, y, 196.0f, 13.0f }, 9.5f, warning, juce::Justification::centredLeft,
                    warning ? red.withAlpha ((juce::uint8) 0xd9) : ink.withAlpha ((juce::uint8) 0xbf));
        texts.draw (g, keyRows[i].meaning, { 476.0f, y, 250.0f, 13.0f }, 9.5f, false, juce::Justification::centredLeft,
                    warning ? red.withAlpha ((juce::uint8) 0xd9) : ink.withAlpha ((juce::uint8) 0x99));
    }

    // Playing wins over opening; the opening note shows when the marker is on but the overlay is
    // still empty.
    texts.draw (g, playing   ? juce::String ("Playing: the part of the track under the playhead.")
                 : opening ? openingNote
                           : juce::String ("Stopped: every moment of the whole track, drawn on top of itself."),
                noteArea, 9.0f, false, juce::Justification::centredLeft, ink.withAlpha ((juce::uint8) 0x80));
}
