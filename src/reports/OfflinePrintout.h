#pragma once

#include "reports/FileManager.h"
#include "reports/ReportSnapshot.h"
#include "reports/ReportTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The report sheet: as large as the main panel, it dims everything behind it and draws one
// printable page in the middle with the frozen figures of a snapshot, and three buttons at the
// page's bottom right: PNG, TEXT and CLOSE. It draws in sheet units (pixels divided by its
// scale) and takes every click over it, so nothing behind it can be used while it is up.
class OfflinePrintout : public juce::Component,
                        private juce::Timer
{
public:
    OfflinePrintout();
    ~OfflinePrintout() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Run by CLOSE; the owner hides the sheet.
    std::function<void()> onClose;

    // How a written file is shown to the user: the file manager, unless a test puts its own here.
    std::function<void (const juce::File&)> revealFile = [] (const juce::File& f) { filemanager::revealToUser (f); };

    // Replaces the figures shown and repaints.
    void setSnapshot (ReportSnapshot);

    // Takes the snapshot, covers the whole parent and comes to the front with the keyboard focus.
    void open (ReportSnapshot);
    const ReportSnapshot& getSnapshot() const noexcept { return snapshot; }

    // Sheet units to pixels: the main panel keeps it equal to its UI scale.
    void setScale (float);
    float getScale() const noexcept { return scale; }

    // Hides the sheet and lets go of its figures and its chart's record. A sheet that is up keeps
    // its chart, also when the file's row is removed meanwhile, until it is closed.
    void close();

    // The page in sheet units for a component of `width` x `height` pixels at `scale`: at most
    // 720 x 470, 30 units clear of every edge, centred.
    static juce::Rectangle<float> sheetArea (float width, float height, float scale);
    juce::Rectangle<float> getSheetArea() const;

    // How many of `rowCount` table rows the page `area` holds when the first starts at
    // `firstRowTop`; the rest give way to one "... and more" line, which still ends above the
    // footer.
    static int rowsThatFit (float firstRowTop, juce::Rectangle<float> area, int rowCount);

    // PNG's picture: the page as displayed (buttons included, the dimmed panel not), at about
    // three pixels per sheet unit whatever the window's size.
    juce::Image createPicture();
    static float captureFactor (float scale);

    // PNG and TEXT: write into the printouts folder under a name made from the kind and `now`,
    // then show the new file in the file manager. They return the file written, or nothing when
    // the write failed. Either way the sheet says, for a few seconds, what was written and where,
    // or what could not be written and why (see getNote).
    juce::File exportPng (juce::Time now = juce::Time::getCurrentTime());
    juce::File exportText (juce::Time now = juce::Time::getCurrentTime());

    // The line the sheet shows after an export, in place of the folder's name; empty when none.
    const juce::String& getNote() const noexcept { return note; }
    static constexpr int noteMs = 5000;

    juce::TextButton& getPngButton() noexcept { return pngButton; }
    juce::TextButton& getTextButton() noexcept { return textButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

private:
    void paintTable (juce::Graphics&, float& y, juce::Rectangle<float> area,
                     const std::vector<reporttable::ReportColumn>& columns) const;
    // Writes the file `write` makes, named for this sheet at `now`, then shows it to the user.
    juce::File exportAs (const char* extension, juce::Time now, const std::function<bool (const juce::File&)>& write);

    void timerCallback() override;
    void showNote (const juce::String&);

    juce::TextButton pngButton { "PNG" }, textButton { "TEXT" }, closeButton { "CLOSE" };
    ReportSnapshot snapshot;
    float scale = 1.0f;
    juce::String note;
    juce::String printoutsLabel;
    bool capturing = false;   // the picture is being taken: the note is not part of the page

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfflinePrintout)
};
