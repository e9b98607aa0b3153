#include "pages/StereoImageScope.h"

#include "pages/PageColours.h"
#include "pages/PageDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace pagecolours;

const juce::Rectangle<float> StereoImageScope::square { 134.0f, 470.0f, 120.0f, 120.0f };

namespace
{
    constexpr float cellPitch = 120.0f / (float) FileMeasurement::imageSize;   // 0.46875
    // Cells overlap their neighbours a little so no seams show once scaled.
    constexpr float cellSize = 0.96875f;

    struct KeyRow { const char* shape; const char* meaning; };
    const KeyRow keyRows[] {
        { "A vertical line up the middle", "mono" },
        { "A tall narrow blob", "mostly mono, some width" },
        { "A fat round blob", "wide stereo" },
        { "Leaning left or right", "more energy that side" },
        { "A flat horizontal line", "cancelling - the one that matters" },
    };
}

void StereoImageScope::setRecord (const FileMeasurement* newRecord)
{
    record = newRecord;
    // Also for the same address: a record can be deleted and another built where it stood.
    for (auto& picture : pictures)
        picture = {};
}

void StereoImageScope::setOverlay (const float* l, const float* r, int count)
{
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
    const auto b = (float) (std::log10 ((double) count + 1.0) / std::log10 ((double) maxCount + 1.0));
    return playing ? juce::jlimit (0.02f, 1.0f, b * 0.1f) : juce::jlimit (0.06f, 1.0f, b);
}

juce::Point<float> StereoImageScope::pointFor (float l, float r) noexcept
{
    return { 194.0f + (r - l) * 0.5f * 60.0f, 530.0f - (l + r) * 0.5f * 60.0f };
}

void StereoImageScope::paint (juce::Graphics& g, float scale, bool playing)
{
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (paper);
        g.fillRoundedRectangle (square, 2.0f);
    }

    paintDensity (g, scale, playing);

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (playing)
        paintOverlay (g);
    paintGuidesAndKey (g, playing);
}

bool StereoImageScope::hasPicture() const noexcept
{
    return record != nullptr && record->measured && record->imageDensityMax > 0 && record->imageDensity != nullptr;
}

void StereoImageScope::paintEveryCell (juce::Graphics& g, bool playing) const
{
    paintCells (g, playing, [] (int) { return juce::Range<int>(); });
}

void StereoImageScope::paintCells (juce::Graphics& g, bool playing, const std::function<juce::Range<int> (int row)>& skipColumns) const
{
    if (! hasPicture())
        return;

    pagedraw::ClipTo clip (g, square);
    const auto* cells = record->imageDensity;
    for (int row = 0; row < FileMeasurement::imageSize; ++row)
    {
        const auto skip = skipColumns (row);
        for (int column = 0; column < FileMeasurement::imageSize; ++column)
        {
            if (skip.contains (column))
            {
                column = skip.getEnd() - 1;
                continue;
            }
            if (const auto k = cells[row * FileMeasurement::imageSize + column]; k > 0)
            {
                g.setColour (peakBlue.withAlpha (densityAlpha (k, record->imageDensityMax, playing)));
                g.fillRect (square.getX() + (float) column * cellPitch, square.getY() + (float) row * cellPitch,
                            cellSize, cellSize);
            }
        }
    }
}

void StereoImageScope::paintDensity (juce::Graphics& g, float scale, bool playing)
{
    if (! hasPicture())
        return;

    // Drawn at the context's own resolution, so a scaled display gets a sharp picture too.
    const auto physical = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto pixelScale = scale * physical;
    const auto area = square * pixelScale;
    const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                                  (int) std::floor (area.getRight()), (int) std::floor (area.getBottom()));
    // Pixels at the rounded corners of the paper: the paper does not lie under all of them.
    const auto corner = (int) std::ceil (2.0f * pixelScale) + 1;

    if (! keepsPicture || inside.getWidth() <= 2 * corner || inside.getHeight() <= 2 * corner)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintEveryCell (g, playing);
        return;
    }

    auto& picture = pictures[playing ? 1 : 0];
    if (picture.scale != pixelScale || ! picture.image.isValid())
    {
        // The pixels the square covers completely, opaque, on the paper: the cells blend onto the
        // paper exactly as they would on the page. (Blending faint cells into a transparent image
        // instead would lose their colour to the rounding of premultiplied pixels.)
        picture.image = juce::Image (juce::Image::RGB, inside.getWidth(), inside.getHeight(), false, juce::SoftwareImageType());
        picture.scale = pixelScale;

        juce::Graphics ig (picture.image);
        ig.fillAll (paper);
        ig.addTransform (juce::AffineTransform::scale (pixelScale).translated ((float) -inside.getX(), (float) -inside.getY()));
        paintEveryCell (ig, playing);
    }

    // The picture goes where the paper lies under every pixel: not at the rounded corners, and not
    // on edge pixels the square covers only partly. Those take the cells as the page draws them,
    // over whatever the paper's edge let through.
    juce::RectangleList<int> fromPicture (inside);
    for (auto at : { inside.getTopLeft(), inside.getTopRight().translated (-corner, 0),
                     inside.getBottomLeft().translated (0, -corner), inside.getBottomRight().translated (-corner, -corner) })
        fromPicture.subtract (juce::Rectangle<int> (at.x, at.y, corner, corner));
    juce::RectangleList<int> asDrawn (area.getSmallestIntegerContainer());
    asDrawn.subtract (fromPicture);

    juce::Graphics::ScopedSaveState saved (g);
    if (physical != 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / physical));
    {
        juce::Graphics::ScopedSaveState pictureOnly (g);
        g.reduceClipRegion (fromPicture);
        g.drawImageAt (picture.image, inside.getX(), inside.getY());
    }

    g.reduceClipRegion (asDrawn);
    g.addTransform (juce::AffineTransform::scale (pixelScale));

    // Only cells that reach outside the picture's region are drawn again; a row's cells between
    // `first` and `last` lie wholly inside it. Erring towards drawing is safe: the clip keeps the
    // picture's pixels.
    const auto units = inside.toFloat() / pixelScale;
    const auto cornerUnits = (float) corner / pixelScale;
    const auto firstInside = [] (float from)
    {
        return juce::jlimit (0, FileMeasurement::imageSize, (int) std::ceil ((from - square.getX()) / cellPitch + 0.001f));
    };
    const auto pastInside = [] (float to)
    {
        return juce::jlimit (0, FileMeasurement::imageSize, (int) std::floor ((to - cellSize - square.getX()) / cellPitch - 0.001f) + 1);
    };
    const juce::Range<int> columnsInside (firstInside (units.getX()), pastInside (units.getRight()));
    const juce::Range<int> columnsBetweenCorners (firstInside (units.getX() + cornerUnits), pastInside (units.getRight() - cornerUnits));

    paintCells (g, playing, [&] (int row) -> juce::Range<int>
    {
        const auto top = square.getY() + (float) row * cellPitch, bottom = top + cellSize;
        if (top < units.getY() + 0.001f || bottom > units.getBottom() - 0.001f)
            return {};
        const auto nearCorner = top < units.getY() + cornerUnits + 0.001f || bottom > units.getBottom() - cornerUnits - 0.001f;
        return nearCorner ? columnsBetweenCorners : columnsInside;
    });
}

void StereoImageScope::paintOverlay (juce::Graphics& g)
{
    pagedraw::ClipTo clip (g, square);
    g.setColour (gold.withAlpha (0.75f));
    for (size_t i = 0; i < left.size(); ++i)
    {
        const auto p = pointFor (left[i], i < right.size() ? right[i] : 0.0f);
        g.fillRect (p.x, p.y, 1.3f, 1.3f);
    }
}

void StereoImageScope::paintGuidesAndKey (juce::Graphics& g, bool playing)
{
    g.setColour (ink.withAlpha ((juce::uint8) 0x2e));
    g.drawEllipse (136.0f, 472.0f, 116.0f, 116.0f, 0.8f);
    g.fillRect (194.0f, 472.0f, 1.0f, 116.0f);
    g.fillRect (136.0f, 530.0f, 116.0f, 1.0f);

    g.setColour (ink.withAlpha ((juce::uint8) 0x8c));
    pagedraw::text (g, "M", { 186.0f, 472.0f, 16.0f, 10.0f }, 8.0f, true, juce::Justification::centred);
    pagedraw::text (g, "L", { 136.0f, 524.0f, 12.0f, 12.0f }, 8.0f, true, juce::Justification::centred);
    pagedraw::text (g, "R", { 240.0f, 524.0f, 12.0f, 12.0f }, 8.0f, true, juce::Justification::centred);

    g.setColour (frame);
    g.drawRoundedRectangle (133.5f, 469.5f, 121.0f, 121.0f, 2.0f, 1.0f);

    for (int i = 0; i < 5; ++i)
    {
        const auto y = 482.0f + 18.0f * (float) i;
        const auto warning = i == 4;
        g.setColour (warning ? red.withAlpha ((juce::uint8) 0xd9) : ink.withAlpha ((juce::uint8) 0xbf));
        pagedraw::text (g, keyRows[i].shape, { 280.0f, y, 196.0f, 13.0f }, 9.5f, warning, juce::Justification::centredLeft);
        g.setColour (warning ? red.withAlpha ((juce::uint8) 0xd9) : ink.withAlpha ((juce::uint8) 0x99));
        pagedraw::text (g, keyRows[i].meaning, { 476.0f, y, 250.0f, 13.0f }, 9.5f, false, juce::Justification::centredLeft);
    }

    g.setColour (ink.withAlpha ((juce::uint8) 0x80));
    pagedraw::text (g, playing ? "Playing: the part of the track under the playhead."
                               : "Stopped: every moment of the whole track, drawn on top of itself.",
                    { 280.0f, 576.0f, 446.0f, 12.0f }, 9.0f, false, juce::Justification::centredLeft);
}
