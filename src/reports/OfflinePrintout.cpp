/*
 * Dims the whole panel and paints one report page centred in it. The page is laid out top to
 * bottom in sheet units: a title and details line, an optional chart and key from reportcharts,
 * the table from reporttable, and a footer. paint draws under a scale transform, while resized
 * multiplies the buttons' sheet-unit boxes by the same scale, so page and buttons both follow
 * sheetArea. open loads a snapshot and shows the sheet, and close hides it and drops the snapshot.
 * PNG and TEXT go through exportAs, which writes into the printouts folder and posts a note; the
 * note replaces the footer's folder label until a one-shot timer clears it.
 */
#include "reports/OfflinePrintout.h"

#include "build/BuildInfo.h"

#include "reports/ReportCharts.h"
#include "reports/ReportColours.h"
#include "reports/ReportFiles.h"
#include "reports/ReportTable.h"
#include "reports/TextReport.h"
#include "style/VintageLookAndFeel.h"

namespace
{
    using namespace reportcolours;

    // The page's largest size in sheet units, and the inset of its content from each page edge.
    // sheetArea shrinks the page below this size on small panels but never grows it past it.
    constexpr float maxWidth = 720.0f, maxHeight = 470.0f, margin = 26.0f;

    // Rows stop this far above the page's bottom edge. The "... and more" line that takes the
    // next row's place must end above the footer's first line (54 above the edge), so the last
    // row may start no lower than two row pitches and a line's height above that.
    constexpr float rowsEndAbove = 80.0f;
    // The vertical step between table rows, and also the step taken by the "... and more" line.
    // Rows are drawn 12 units tall, so 2 units separate them.
    constexpr float rowPitch = 14.0f;

    using Font = VintageLookAndFeel;

    // Text boxes are whole sheet units, each of x, y, width and height truncated.
    juce::Rectangle<int> units (float x, float y, float w, float h)
    {
        return { (int) x, (int) y, (int) w, (int) h };
    }

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                   juce::Justification justification)
    {
        // The final true shortens text that does not fit its box with an ellipsis instead of
        // letting it run past the box.
        g.drawText (text, box, justification, true);
    }
}

OfflinePrintout::OfflinePrintout()
{
    for (auto* b : { &pngButton, &textButton, &closeButton })
    {
        b->setColour (juce::TextButton::buttonColourId, buttonGreen);
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        addAndMakeVisible (*b);
    }
    // The exports run with the current time as their default argument. The returned file is
    // dropped here because the note already reports the outcome.
    pngButton.onClick = [this] { exportPng(); };
    textButton.onClick = [this] { exportText(); };
    closeButton.onClick = [this]
    {
        // onClose may be unset, and then CLOSE does nothing; hiding the sheet is left to whoever
        // sets it.
        if (onClose)
            onClose();
    };

    setWantsKeyboardFocus (true);
    // The sheet starts hidden and appears only through open.
    setVisible (false);
}

OfflinePrintout::~OfflinePrintout() = default;

void OfflinePrintout::setSnapshot (ReportSnapshot newSnapshot)
{
    snapshot = std::move (newSnapshot);
    // Finding the documents folder reads the desktop's folder settings: once per sheet, not per paint.
    printoutsLabel = reportfiles::printoutsFolderLabel();
    repaint();
}

void OfflinePrintout::open (ReportSnapshot newSnapshot)
{
    // A note and timer left over from an earlier sheet are dropped first, so a newly opened sheet
    // shows the folder label.
    stopTimer();
    note.clear();
    setSnapshot (std::move (newSnapshot));
    // Without a parent the sheet keeps whatever bounds it already had.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    setVisible (true);
    toFront (true);
}

void OfflinePrintout::setScale (float newScale)
{
    // Zero or negative scales are ignored because sheetArea divides by the scale. An unchanged
    // scale skips the relayout and repaint.
    if (newScale > 0.0f && newScale != scale)
    {
        scale = newScale;
        resized();
        repaint();
    }
}

void OfflinePrintout::close()
{
    // The timer is stopped too, so it cannot fire later and repaint a hidden sheet.
    stopTimer();
    note.clear();
    setVisible (false);
    // Lets go of the chart's record, which may have left the list while the sheet was up.
    snapshot = {};
}

juce::Rectangle<float> OfflinePrintout::sheetArea (float width, float height, float s)
{
    // Example: 1000 x 700 pixels at scale 1 gives a 720 x 470 page at (140, 115). At scale 2 the
    // same component is 500 x 350 units, which gives a 440 x 290 page at (30, 30).
    const auto W = width / s, H = height / s;
    const auto w = juce::jmax (0.0f, juce::jmin (W - 60.0f, maxWidth));
    const auto h = juce::jmax (0.0f, juce::jmin (H - 60.0f, maxHeight));
    return { (W - w) / 2.0f, (H - h) / 2.0f, w, h };
}

juce::Rectangle<float> OfflinePrintout::getSheetArea() const
{
    return sheetArea ((float) getWidth(), (float) getHeight(), scale);
}

float OfflinePrintout::captureFactor (float s)
{
    // Pixels per sheet unit come out as scale times this factor, so it is 3 / scale. Example:
    // scale 2 gives 1.5, which keeps 3 pixels per unit. Scale 0.25 would ask for 12 and is held at
    // 8, and scale 4 would ask for 0.75 and is held at 1.
    return juce::jlimit (1.0f, 8.0f, 3.0f / juce::jmax (s, 0.01f));
}

//==============================================================================
void OfflinePrintout::resized()
{
    const auto area = getSheetArea();
    // Buttons sit 34 units above the page bottom and are 22 tall, so they end 12 units above it.
    // The note in paint is kept narrow so it stays clear of them.
    const auto top = area.getBottom() - 34.0f;
    const auto closeLeft = area.getRight() - margin - 68.0f;

    // Child components are laid out in pixels, not under paint's transform, so each sheet-unit box
    // is multiplied by the scale here.
    const auto place = [this, top] (juce::Button& b, float left)
    {
        b.setBounds ((juce::Rectangle<float> (left, top, 68.0f, 22.0f) * scale).toNearestInt());
    };
    place (closeButton, closeLeft);
    // Buttons are 68 wide at a 76-unit pitch, leaving 8 units between them. Placed right to left,
    // they are CLOSE, TEXT, PNG, and together they take the last 220 units of the content width.
    place (textButton, closeLeft - 76.0f);
    place (pngButton, closeLeft - 152.0f);
}

void OfflinePrintout::paint (juce::Graphics& g)
{
    // Dims the component before the scale transform is added. Every coordinate after this line is
    // in sheet units.
    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto area = getSheetArea();
    const auto x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto L = x0 + margin, R = x0 + w - margin, iw = w - 2.0f * margin;

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // A shadow offset 2 right and 3 down goes first, then the paper over it, then a one-unit edge
    // inset by half a unit so the stroke falls inside the page. jmax keeps the edge's size from
    // going negative on a collapsed page.
    g.fillRoundedRectangle (x0 + 2.0f, y0 + 3.0f, w, h, 3.0f);
    g.setColour (paper);
    g.fillRoundedRectangle (x0, y0, w, h, 3.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (x0 + 0.5f, y0 + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 3.0f, 1.0f);

    // y is the running top of the next block and only moves down the page.
    auto y = y0 + margin;

    // Title, with the maker's mark at its right end and the web address under the mark.
    g.setColour (ink);
    g.setFont (Font::boldFont (15.0f));
    drawText (g, "Tonnika Offline  -  " + snapshot.kindName(), units (L, y, iw, 18), juce::Justification::centredLeft);
    {
        const auto font = Font::boldFont (15.0f);
        const juce::String maker ("Orvane");
        juce::GlyphArrangement mark;
        // The mark is laid out as separate glyphs so its first glyph can take a different colour
        // from the rest. It is right-aligned to R by its measured width, with its baseline 14
        // units below the title's top.
        mark.addLineOfText (font, maker, R - juce::GlyphArrangement::getStringWidth (font, maker), y + 14.0f);
        for (int i = 0; i < mark.getNumGlyphs(); ++i)
        {
            g.setColour (i == 0 ? gold : ink);
            mark.getGlyph (i).draw (g);
        }
    }
    g.setColour (ink.withAlpha (0.55f));
    g.setFont (Font::plainFont (9.0f));
    drawText (g, TONNIKA_SIGNUP_HOST, units (R - 120.0f, y + 16.0f, 120.0f, 11.0f), juce::Justification::centredRight);

    y += 20.0f;
    const auto measuredAs = snapshot.measuredAs();
    // Example: two names "A" and "B" give "     A  /  B". With no names nothing is appended to the
    // details line.
    const auto measuredAsText = measuredAs.isEmpty() ? juce::String() : "     " + measuredAs.joinIntoString ("  /  ");
    g.setColour (ink.withAlpha ((juce::uint8) 0x99));
    g.setFont (Font::plainFont (10.0f));
    drawText (g, snapshot.subjectText + "     " + snapshot.dateText
                     + "     Target " + meterrules::oneDecimal (snapshot.target) + " LUFS"
                     + "     Threshold " + meterrules::oneDecimal (snapshot.threshold) + " dBTP"
                     + measuredAsText,
              units (L, y, iw, 12.0f), juce::Justification::centredLeft);

    y += 18.0f;
    g.setColour (ink.withAlpha (0.35f));
    // A one-unit rule across the content width, with 12 units below it before the chart or the
    // table.
    g.fillRect (juce::Rectangle<float> (L, y, R - L, 1.0f));
    y += 12.0f;

    if (snapshot.chartRecord != nullptr)
    {
        // The chart takes 120 units plus 6 of gap, then the key's returned height plus 10. The
        // table therefore starts below however many key rows there were, and without a chart
        // record it starts right under the rule.
        reportcharts::drawChartBox (g, { L, y, iw, 120.0f }, snapshot);
        y += 126.0f;
        y += reportcharts::drawKey (g, { L, y, iw, 0.0f }, snapshot) + 10.0f;
    }

    const auto columns = reporttable::reportColumns (snapshot.page, snapshot.kind);
    // paintTable moves y past the table and any "... and more" line, so the phase note lands just
    // under the last line drawn.
    paintTable (g, y, area, columns);

    if (snapshot.page == PageId::levels && snapshot.kind == reportkinds::phaseReport)
    {
        g.setColour (ink.withAlpha ((juce::uint8) 0x99));
        g.setFont (Font::plainFont (8.5f));
        // One line, squeezed a little rather than cut: every sentence of it is needed.
        g.drawFittedText ("Lowest is the worst single moment in the file, where +1 is identical and below 0 is "
                          "cancelling.  Width is side energy against mid.  Cancelling is how long was spent below zero.",
                          units (L, y + 6.0f, iw, 11.0f), juce::Justification::centredLeft, 1);
    }

    // The bottom edge is truncated to a whole unit, like the units boxes, and the footer is
    // measured up from it: the red-means line at 54 units, the folder label or note at 40.
    const auto bottom = (float) (int) (y0 + h);
    g.setColour (ink.withAlpha ((juce::uint8) 0x8c));
    g.setFont (Font::plainFont (9.0f));
    drawText (g, reporttable::redMeansLine (columns),
              units (L, bottom - 54.0f, iw, 11.0f), juce::Justification::centredLeft);
    // While a picture is being taken, the folder label is drawn even if a note is up, so an
    // exported PNG never carries the note.
    if (note.isEmpty() || capturing)
    {
        drawText (g, printoutsLabel, units (L, bottom - 40.0f, iw, 11.0f),
                  juce::Justification::centredLeft);
    }
    else
    {
        // Up to two lines, clear of the buttons at the right.
        g.setColour (ink);
        // The box is 240 units narrower than the content, which clears the buttons' 220 units by
        // 20. It is 24 tall, room for two lines.
        g.drawFittedText (note, units (L, bottom - 40.0f, iw - 240.0f, 24.0f), juce::Justification::topLeft, 2, 1.0f);
    }
}

void OfflinePrintout::paintTable (juce::Graphics& g, float& y, juce::Rectangle<float> area,
                                  const std::vector<reporttable::ReportColumn>& columns) const
{
    const auto L = area.getX() + margin;
    const auto iw = area.getWidth() - 2.0f * margin;
    const auto justification = [] (const reporttable::ReportColumn& c)
    {
        return c.rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft;
    };

    g.setColour (ink.withAlpha (0.7f));
    g.setFont (Font::boldFont (9.5f));
    // Columns are placed left to right from L, each starting at the sum of the widths before it.
    // Widths are used as given and are not fitted to iw.
    auto x = L;
    for (auto& c : columns)
    {
        drawText (g, c.heading, units (x, y, c.width, 12.0f), justification (c));
        x += c.width;
    }
    // Headings are 12 tall, with 3 units below them before the first row.
    y += 15.0f;

    g.setFont (Font::plainFont (10.0f));
    // rowsThatFit receives the first row's top, so the heading's height is already taken out of
    // the space.
    const auto shown = rowsThatFit (y, area, snapshot.rows.size());
    for (int i = 0; i < shown; ++i)
    {
        const auto& row = snapshot.rows.getReference (i);
        x = L;
        for (auto& c : columns)
        {
            // Each cell picks its colour on its own, so one row can mix red and ink cells.
            g.setColour (reporttable::isCellRed (row, c.kind) ? red : ink);
            drawText (g, reporttable::cellText (row, c.kind), units (x, y, c.width, 12.0f), justification (c));
            x += c.width;
        }
        y += rowPitch;
    }

    // A single line stands in for every row left out, however many there are.
    if (shown < snapshot.rows.size())
    {
        g.setColour (ink.withAlpha ((juce::uint8) 0x99));
        drawText (g, "... and more. The text export carries every file.", units (L, y, iw, 12.0f),
                  juce::Justification::centredLeft);
        y += rowPitch;
    }
}

int OfflinePrintout::rowsThatFit (float firstRowTop, juce::Rectangle<float> area, int rowCount)
{
    int shown = 0;
    // Counts rows whose top is no lower than bottom - 80. Example: a page bottom at 585 with the
    // first row at 300 allows tops up to 505, which is rows at 300 through 496, 15 rows. With only
    // 10 rows all 10 are shown and no "more" line follows.
    for (auto y = firstRowTop; shown < rowCount && y <= area.getBottom() - rowsEndAbove; y += rowPitch)
        ++shown;
    return shown;
}

//==============================================================================
juce::Image OfflinePrintout::createPicture()
{
    // sheetArea is in sheet units, so it is multiplied by the scale to give the page in component
    // pixels before rounding.
    const auto area = (getSheetArea() * scale).toNearestInt();
    // capturing is true only while the snapshot call runs paint. The setter restores the old value
    // when this function returns.
    const juce::ScopedValueSetter<bool> taking (capturing, true);
    // The factor multiplies the pixel area. Example: at scale 2, factor 1.5 gives 3 image pixels
    // per sheet unit.
    return createComponentSnapshot (area, false, captureFactor (scale));
}

juce::File OfflinePrintout::exportPng (juce::Time now)
{
    // The picture is taken before exportAs posts its new note, so the image shows the page as it
    // was when PNG was pressed.
    const auto picture = createPicture();
    return exportAs (".png", now, [&picture] (const juce::File& f) { return reportfiles::writePng (f, picture); });
}

juce::File OfflinePrintout::exportText (juce::Time now)
{
    // The text is built from the snapshot rather than from the page, so rows that rowsThatFit left
    // off the page are still in it.
    const auto text = textreport::reportText (snapshot);
    return exportAs (".txt", now, [&text] (const juce::File& f) { return reportfiles::writeText (f, text); });
}

juce::File OfflinePrintout::exportAs (const char* extension, juce::Time now,
                                      const std::function<bool (const juce::File&)>& write)
{
    // The name is made before any check, so every failure note can still name the file it meant to
    // write.
    const auto name = reportfiles::reportBaseName (snapshot.kindName(), now) + extension;
    const auto folder = reportfiles::printoutsFolder();
    // A default File means no documents folder was found. Nothing is written and an empty File is
    // returned.
    if (folder == juce::File())
    {
        showNote ("Could not save " + name + ": this system names no documents folder.");
        return {};
    }

    const auto file = folder.getChildFile (name);
    // A folder that is not an existing directory at this point is reported as one that could not
    // be made.
    if (! folder.isDirectory())
    {
        showNote ("Could not save " + name + ": the folder " + reportfiles::folderLabel (folder) + " could not be made.");
        return {};
    }
    // write reports failure only as false, so the note names both a folder that cannot be written
    // to and a full disk.
    if (! write (file))
    {
        showNote ("Could not save " + name + " in " + reportfiles::folderLabel (folder)
                  + ": the folder cannot be written to, or the disk is full.");
        return {};
    }

    showNote ("Saved " + name + " in " + reportfiles::folderLabel (folder));
    // revealFile may have been cleared, so it is called only when set, and only after a successful
    // write.
    if (revealFile)
        revealFile (file);
    return file;
}

void OfflinePrintout::showNote (const juce::String& text)
{
    note = text;
    // startTimer restarts the countdown, so a second export within noteMs replaces the first note
    // and shows for the full time again.
    startTimer (noteMs);
    repaint();
}

void OfflinePrintout::timerCallback()
{
    // Stopping the timer first makes it one-shot: the note is cleared once, noteMs after the last
    // showNote.
    stopTimer();
    note.clear();
    repaint();
}
