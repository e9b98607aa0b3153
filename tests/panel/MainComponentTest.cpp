/*
 * Drives the main panel on the message thread through its accessors. The tests cover layout per
 * page and size preset, how typed and turned values reach the boxes, knobs and settings file, the
 * one-time offer, table selection and removal, status counts across batches, and saved snapshots.
 * The PanelTest fixture builds a panel whose settings live in a temporary folder; show wraps it in
 * a test window and pumps so the first tick can fit the preset to the display. Measuring, status
 * updates and settings writes all complete on later ticks, so the tests wait for them with
 * pumpUntil instead of checking straight after a call. Page ids 1, 2 and 3 select the Files,
 * Loudness and Levels pages.
 */
#include "PanelTestHelpers.h"

#include "settings/AppSettings.h"
#include "panel/FileTableCells.h"
#include "panel/MainComponent.h"
#include "panel/StatusText.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using paneltest::pumpUntil;

namespace
{
    // Builds a synthetic mouse event at (5, 5) inside c with the given click count and modifiers.
    // Tests use it to call mouse handlers and table callbacks directly without a real pointer. The
    // press time and the event time are the same instant.
    juce::MouseEvent clickOn (juce::Component& c, int clicks = 1, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, { 5.0f, 5.0f }, now, clicks, false };
    }

    class PanelTest : public testing::Test
    {
    protected:
        void SetUp() override { panel = paneltest::makePanel (folder); }

        void TearDown() override
        {
            // The window was built around *panel, so it is destroyed before the panel it refers
            // to.
            window.reset();
            panel.reset();
        }

        // makePanel(folder) reads its settings from this file, which the saved-values test relies
        // on when it writes the file first.
        juce::File settingsFile() const { return folder.getFile ("settings.json"); }

        // The settings file once the quiet moment after the last change has passed.
        AppSettings written()
        {
            // Settings are written only after a quiet moment. This waits up to 5 s for pending
            // changes to be flushed before reading the file back.
            EXPECT_TRUE (pumpUntil ([&] { return ! panel->getSettings().hasUnwrittenChanges(); }, 5000));
            return AppSettings::load (settingsFile());
        }

        void show()
        {
            // The window holds the panel by reference. The predicate below is never true, so
            // pumpUntil pumps for the full 300 ms instead of returning early.
            window = std::make_unique<paneltest::PanelWindow> (*panel);
            // The first tick fits the preset to the display it is shown on.
            pumpUntil ([] { return false; }, 300);
        }

        void choosePage (int id)
        {
            // sendNotificationSync makes the page change, and the resize it brings, happen before
            // this returns, so callers can check sizes straight away.
            panel->getPageSelector().setSelectedId (id, juce::sendNotificationSync);
        }

        juce::Point<int> panelSize() const { return { panel->getWidth(), panel->getHeight() }; }

        void loadAndWait (const juce::StringArray& paths)
        {
            const auto before = panel->getNumRows();
            panel->enqueuePaths (paths);
            // Waits until the panel is idle and the row count has grown by exactly the number of
            // paths given. Unreadable files count too, since a broken file still gets a row.
            ASSERT_TRUE (pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == before + paths.size(); },
                                    60000));
            // The next tick writes the status.
            const auto settled = statusText (false, panel->getNumRows(), panel->getQueue().getFinishedCount(),
                                             panel->getQueue().getQueuedTotal());
            // The label is written on a later tick. The expected text is built by statusText from
            // the same counts and then waited for.
            ASSERT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == settled; }, 10000))
                << panel->getStatusLabel().getText();
        }

        juce::String cellText (int row, int column)
        {
            // Uses the panel's current target and threshold, so the text matches what the table
            // would draw.
            return filetable::cell (*panel->getQueue().get (row), column, panel->getTarget(), panel->getThreshold()).text;
        }

        testaudio::TempFolder folder;
        std::unique_ptr<MainComponent> panel;
        std::unique_ptr<paneltest::PanelWindow> window;
    };
}

TEST_F (PanelTest, MediumSizeOfEveryPage)
{
    show();
    // At Medium, Files is 1000 x 520 and the other two pages are 860 wide, with Levels taller at
    // 856.
    EXPECT_EQ (panelSize(), juce::Point<int> (1000, 520));
    EXPECT_FLOAT_EQ (panel->getUiScale(), 1.0f);

    choosePage (2);
    EXPECT_EQ (panelSize(), juce::Point<int> (860, 520));
    EXPECT_TRUE (panel->getLoudnessPage().isVisible());
    EXPECT_EQ (panel->getLoudnessPage().getBounds(), juce::Rectangle<int> (0, 0, 860, 520));
    EXPECT_TRUE (panel->getTargetKnob().isVisible());
    EXPECT_FALSE (panel->getFileTable().isVisible());

    choosePage (3);
    EXPECT_EQ (panelSize(), juce::Point<int> (860, 856));
    EXPECT_TRUE (panel->getLevelsPage().isVisible());
    EXPECT_FALSE (panel->getLoudnessPage().isVisible());
    EXPECT_TRUE (panel->getThresholdKnob().isVisible());
    EXPECT_FALSE (panel->getTargetKnob().isVisible());

    // The window follows the panel.
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), 860);

    choosePage (1);
    EXPECT_EQ (panelSize(), juce::Point<int> (1000, 520));
    EXPECT_EQ (panel->getFileTable().getBounds(), juce::Rectangle<int> (54, 112, 892, 326));
    // The resize button sits 2 px in from the bottom-right corner: 1000 - 18 - 2 = 980.
    EXPECT_EQ (panel->getResizeButton().getBounds(), juce::Rectangle<int> (980, 500, 18, 18));
}

// Every child on every page at Medium, against the placement tables of the panel: where it sits,
// and that it shows exactly where it is placed with room. No window is needed for the layout.
TEST_F (PanelTest, EveryChildIsPlacedAndShownPerPage)
{
    using R = juce::Rectangle<int>;
    // off marks a child the page does not place at all: its bounds go unchecked and it must be
    // hidden. An empty R() marks a child placed without room, which must also be hidden.
    const std::nullopt_t off = std::nullopt;
    auto& p = *panel;
    const struct { juce::Component* child; const char* name; std::optional<R> files, loudness, levels; } expected[] {
        { &p.getCreditLabel(),      "credit",          R (26, 10, 220, 36),   R (26, 10, 220, 36),   R (26, 10, 220, 36) },
        { &p.getPageSelector(),     "page selector",   R (818, 16, 104, 24),  R (678, 16, 104, 24),  R (678, 16, 104, 24) },
        { &p.getHelpButton(),       "help",            R (924, 16, 46, 24),   R (784, 16, 46, 24),   R (784, 16, 46, 24) },
        { &p.getLoadButton(),       "load",            R (54, 80, 74, 22),    off,                   off },
        { &p.getRemoveButton(),     "remove",          R (136, 80, 74, 22),   off,                   off },
        { &p.getClearAllButton(),   "clear all",       R (218, 80, 74, 22),   off,                   off },
        { &p.getReportKindBox(),    "report kind",     R (722, 80, 132, 22),  R (156, 464, 132, 20), R (144, 744, 124, 20) },
        { &p.getReportButton(),     "report",          R (862, 80, 84, 22),   off,                   off },
        { &p.getFileTable(),        "table",           R (54, 112, 892, 326), off,                   off },
        { &p.getStatusLabel(),      "status",          R (54, 468, 220, 22),  off,                   off },
        { &p.getTargetBox(),        "target box",      R (530, 468, 92, 22),  off,                   off },
        { &p.getThresholdBox(),     "threshold box",   R (768, 468, 92, 22),  off,                   off },
        { &p.getLoudnessPage(),     "loudness page",   off,                   R (0, 0, 860, 520),    off },
        { &p.getLevelsPage(),       "levels page",     off,                   off,                   R (0, 0, 860, 856) },
        { &p.getFileNameLabel(),    "file name",       off,                   R (42, 52, 268, 22),   R (42, 52, 268, 22) },
        { &p.getRewindButton(),     "rewind",          off,                   R (538, 52, 26, 22),   R (538, 52, 26, 22) },
        { &p.getStopButton(),       "stop",            off,                   R (568, 52, 26, 22),   R (568, 52, 26, 22) },
        { &p.getPlayButton(),       "play",            off,                   R (598, 52, 26, 22),   R (598, 52, 26, 22) },
        { &p.getPrintOutButton(),   "print out",       off,                   R (54, 464, 94, 20),   R (42, 744, 94, 20) },
        { &p.getSpeedBox(),         "speed",           off,                   R (352, 464, 68, 20),  R (328, 744, 68, 20) },
        { &p.getTargetKnob(),       "target knob",     off,                   R (749, 382, 40, 40),  R() },
        { &p.getTargetKnobBox(),    "target knob box", off,                   R (732, 428, 74, 15),  R() },
        { &p.getThresholdKnob(),    "threshold knob",  off,                   off,                   R (674, 740, 40, 40) },
        { &p.getThresholdKnobBox(), "threshold box",   off,                   off,                   R (657, 788, 74, 15) },
    };

    // Levels first, so that children the Files page does not place still stand where Levels left them.
    for (int page : { 2, 1, 0 })
    {
        // choosePage takes one-based ids, so page 0 in this loop is the Files page.
        choosePage (page + 1);
        ASSERT_FLOAT_EQ (p.getUiScale(), 1.0f);
        for (auto& e : expected)
        {
            const auto& spot = page == 0 ? e.files : page == 1 ? e.loudness : e.levels;
            SCOPED_TRACE (juce::String (e.name) + " on page " + juce::String (page));
            if (spot.has_value())
            {
                EXPECT_EQ (e.child->getBounds(), *spot);
            }
            // A child is visible exactly when its page gives it a non-empty rectangle.
            EXPECT_EQ (e.child->isVisible(), spot.has_value() && ! spot->isEmpty());
            if (auto* label = dynamic_cast<juce::Label*> (e.child))
            {
                EXPECT_FLOAT_EQ (label->getFont().getHeight(), label == &p.getCreditLabel() ? 9.0f
                                                                : label == &p.getStatusLabel() ? 10.5f : 11.0f);
            }
        }
        EXPECT_FALSE (p.getProgressBar().isVisible()) << "nothing is being measured";
    }
    // Children the Files page does not place keep their last bounds.
    EXPECT_EQ (p.getThresholdKnob().getBounds(), R (674, 740, 40, 40));
}

TEST_F (PanelTest, LargeFitsTheScreen)
{
    show();
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // 1.5 scales Files from 1000 x 520 to 1500 x 780, and the request is kept as given.
    panel->setWindowScale (1.5f);
    pumpUntil ([&] { return panelSize() == juce::Point<int> (1500, 780); }, 10000);
    // Files at 150 % fits a 1920 x 1080 screen as chosen.
    EXPECT_EQ (panelSize(), juce::Point<int> (1500, 780));
    EXPECT_FLOAT_EQ (panel->getUiScale(), 1.5f);
    // The table's 54, 112, 892, 326 scales by 1.5 to 81, 168, 1338, 489.
    EXPECT_EQ (panel->getFileTable().getBounds(), juce::Rectangle<int> (81, 168, 1338, 489));
    // The resize button does not scale: it keeps 18 x 18 and stays 20 px from the corner, 1500 -
    // 20 = 1480.
    EXPECT_EQ (panel->getResizeButton().getBounds(), juce::Rectangle<int> (1480, 760, 18, 18));
    EXPECT_EQ (panel->getFileTable().getRowHeight(), 33);

    // Levels at 150 % would be 1284 high: it takes 90 % of the work area's height instead.
    choosePage (3);
    // The shrink happens on a tick, hence the wait. The 860 : 856 ratio is kept, the UI scale
    // drops below 1.5, and the requested scale stays 1.5.
    pumpUntil ([&] { return std::abs (panel->getHeight() - 0.9 * userArea.getHeight()) <= 1.0; }, 10000);
    EXPECT_NEAR (panel->getHeight(), 0.9 * userArea.getHeight(), 1.0);
    EXPECT_NEAR ((double) panel->getWidth() / panel->getHeight(), 860.0 / 856.0, 0.005);
    EXPECT_LT (panel->getUiScale(), 1.5f);
    EXPECT_FLOAT_EQ (panel->getRequestedScale(), 1.5f);
    EXPECT_LE (window->getScreenBounds().getBottom(), userArea.getBottom());

    // Back to Medium: the preset, not the forced size, is remembered.
    panel->setWindowScale (0.75f);
    // 0.75 applies at once. Levels becomes 860 x 0.75 by 856 x 0.75 = 645 x 642, and Files then
    // 750 x 390, so the forced height from the step before is not carried over.
    EXPECT_EQ (panelSize(), juce::Point<int> (645, 642));
    choosePage (1);
    EXPECT_EQ (panelSize(), juce::Point<int> (750, 390));
}

TEST_F (PanelTest, WindowPartlyOffTheScreenShrinksAtTheNextTick)
{
    show();
    choosePage (3);
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The top is placed 600 px above the bottom of the work area, so the 856-high Levels page at
    // scale 1 hangs off the screen. The next tick shrinks it until its bottom is 6 px above the
    // work area's bottom, keeping the page's ratio.
    window->setTopLeftPosition (40, userArea.getBottom() - 600);
    panel->setWindowScale (1.0f);
    pumpUntil ([&] { return panel->getScreenBounds().getBottom() == userArea.getBottom() - 6; }, 10000);
    EXPECT_EQ (panel->getScreenBounds().getBottom(), userArea.getBottom() - 6);
    EXPECT_NEAR ((double) panel->getWidth() / panel->getHeight(), 860.0 / 856.0, 0.005);
}

TEST_F (PanelTest, StartsEmptyWithSavedValues)
{
    // These values are saved before the panel is rebuilt, so the new panel reads them when it is
    // constructed.
    AppSettings saved;
    saved.target = -40.0;
    saved.threshold = -1.5;
    saved.lastFolder = "/nowhere";
    ASSERT_TRUE (saved.save (settingsFile()));
    panel = paneltest::makePanel (folder);
    show();

    EXPECT_EQ (panel->getStatusLabel().getText(), "No files loaded.");
    EXPECT_FALSE (panel->getProgressBar().isVisible());
    EXPECT_EQ (panel->getTargetBox().getText(), "-40.0 LUFS");
    EXPECT_EQ (panel->getTargetKnobBox().getText(), "-40.0 LUFS");
    // The test expects the knob at -30 while both boxes keep the saved -40.0.
    EXPECT_DOUBLE_EQ (panel->getTargetKnob().getValue(), -30.0);
    EXPECT_EQ (panel->getThresholdBox().getText(), "-1.5 dBTP");
    EXPECT_DOUBLE_EQ (panel->getThresholdKnob().getValue(), -1.5);
    EXPECT_TRUE (panel->getSerialNumber().matchesWildcard ("\?\?\?\?-\?\?\?\?-\?\?\?\?-\?\?\?\?", false));
}

// The first tick on the screen offers the mailing list once; the marker goes into the folder the
// panel was given and nowhere else.
TEST_F (PanelTest, FirstRunOfferAndMarkerInTheGivenFolder)
{
    // Counts showing top-level windows with the offer's window name.
    const auto signUpWindows = []
    {
        int n = 0;
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Tonnika" && w->isShowing())
                ++n;
        return n;
    };

    testaudio::TempFolder appData;
    const auto marker = appData.getFile ("OrvaneAudio/tonnika.firstrun");
    // This constructor takes the folder the first-run marker is written to; the marker path
    // checked here lies inside it.
    panel = std::make_unique<MainComponent> (settingsFile(), appData.get());
    show();
    // On a busy machine the first tick may come after show() has stopped pumping.
    EXPECT_TRUE (pumpUntil ([&] { return signUpWindows() == 1; }, 10000));
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_EQ (signUpWindows(), 1);

    window.reset();
    // A second panel with the same folder finds the marker, so neither constructing it nor its
    // first tick after show makes the offer again.
    panel = std::make_unique<MainComponent> (settingsFile(), appData.get());
    EXPECT_EQ (signUpWindows(), 0);
    show();
    EXPECT_EQ (signUpWindows(), 0) << "offered twice";
}

TEST_F (PanelTest, TypedValuesReachEveryBoxTheKnobsAndTheSettingsFile)
{
    show();
    // Typed text is parsed and re-formatted with one decimal and the unit, so -16 becomes -16.0
    // LUFS, and the value is pushed to the knob, its box and the settings file.
    panel->getTargetBox().setText ("-16", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (panel->getTargetKnob().getValue(), -16.0);
    EXPECT_EQ (panel->getTargetKnobBox().getText(), "-16.0 LUFS");
    EXPECT_EQ (panel->getTargetBox().getText(), "-16.0 LUFS");
    EXPECT_DOUBLE_EQ (written().target, -16.0);

    // For text that does not parse, the test expects the target box to read -14.0 LUFS afterwards,
    // not the earlier -16.0.
    panel->getTargetKnobBox().setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (panel->getTargetBox().getText(), "-14.0 LUFS");

    panel->getThresholdBox().setText ("-7", juce::sendNotificationSync);
    // For -7 typed into the threshold box, the test expects -0.3 dBTP, the same value the double
    // click below restores. The -6 typed into the knob box is then taken as it stands.
    EXPECT_EQ (panel->getThresholdKnobBox().getText(), "-0.3 dBTP");
    panel->getThresholdKnobBox().setText ("-6", juce::sendNotificationSync);
    EXPECT_EQ (panel->getThresholdBox().getText(), "-6.0 dBTP");
    EXPECT_DOUBLE_EQ (panel->getThresholdKnob().getValue(), -6.0);
    EXPECT_DOUBLE_EQ (written().threshold, -6.0);

    // Turning a knob updates the boxes and saves.
    panel->getThresholdKnob().setValue (-2.0, juce::sendNotificationSync);
    EXPECT_EQ (panel->getThresholdBox().getText(), "-2.0 dBTP");
    EXPECT_DOUBLE_EQ (written().threshold, -2.0);

    // A double click on the threshold knob returns it to its default everywhere, and saves.
    choosePage (3);
    auto& knob = panel->getThresholdKnob();
    // Two press-release pairs, the second with a click count of 2, so the knob sees a double click
    // the way a pointer would deliver it.
    knob.mouseDown (clickOn (knob, 1));
    knob.mouseUp (clickOn (knob, 1));
    knob.mouseDown (clickOn (knob, 2));
    knob.mouseUp (clickOn (knob, 2));
    EXPECT_DOUBLE_EQ (panel->getThreshold(), -0.3);
    EXPECT_EQ (panel->getThresholdBox().getText(), "-0.3 dBTP");
    EXPECT_EQ (panel->getThresholdKnobBox().getText(), "-0.3 dBTP");
    EXPECT_DOUBLE_EQ (written().threshold, -0.3);

    // A box being edited keeps what the user is typing.
    choosePage (2);
    // The editor is open with -2 typed when the knob moves to -20. The target box follows the
    // knob, the open editor keeps -2, and hiding the editor without discarding commits -2 as the
    // target.
    panel->getTargetKnobBox().showEditor();
    ASSERT_TRUE (panel->getTargetKnobBox().isBeingEdited());
    panel->getTargetKnobBox().getCurrentTextEditor()->setText ("-2", false);
    panel->getTargetKnob().setValue (-20.0, juce::sendNotificationSync);
    EXPECT_EQ (panel->getTargetKnobBox().getCurrentTextEditor()->getText(), "-2");
    EXPECT_EQ (panel->getTargetBox().getText(), "-20.0 LUFS");
    panel->getTargetKnobBox().hideEditor (false);
    EXPECT_DOUBLE_EQ (panel->getTarget(), -2.0);
    EXPECT_EQ (panel->getTargetBox().getText(), "-2.0 LUFS");
}

TEST_F (PanelTest, LoadSelectRemoveAndClear)
{
    juce::StringArray paths;
    for (int i = 0; i < 6; ++i)
        paths.add (paneltest::writeSine (folder, "take" + juce::String (i) + ".wav", 0.5, -10.0 - i).getFullPathName());
    // take3.wav is overwritten with unreadable bytes. Row 3 therefore stays with measured false,
    // while the status still counts all six files.
    paths.set (3, paneltest::writeGarbage (folder, "take3.wav").getFullPathName());

    show();
    loadAndWait (paths);
    EXPECT_EQ (panel->getStatusLabel().getText(), "6 files measured.");
    EXPECT_FALSE (panel->getProgressBar().isVisible());
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ (panel->getQueue().get (r)->fileName, "take" + juce::String (r) + ".wav");
    EXPECT_FALSE (panel->getQueue().get (3)->measured);
    // Loading records the folder the files came from as lastFolder.
    EXPECT_EQ (written().lastFolder, folder.get().getFullPathName());

    auto& table = panel->getFileTable();

    // A click selects, a second plain click deselects, a third selects again.
    table.selectRow (1);
    // Row 1 is selected before the first click. The test expects that click to keep it and show
    // its name, and a second plain click to clear both the selection and the name.
    paneltest::tableModel (*panel).cellClicked (1, 1, clickOn (table));
    EXPECT_EQ (panel->getFileNameLabel().getText(), "take1.wav");
    paneltest::tableModel (*panel).cellClicked (1, 1, clickOn (table));
    EXPECT_EQ (table.getNumSelectedRows(), 0);
    EXPECT_EQ (panel->getFileNameLabel().getText(), "");
    table.selectRow (1);
    paneltest::tableModel (*panel).cellClicked (1, 1, clickOn (table));
    EXPECT_EQ (table.getNumSelectedRows(), 1);

    // Ctrl-click on the only selected row keeps it.
    paneltest::tableModel (*panel).cellClicked (1, 1, clickOn (table, 1, juce::ModifierKeys::ctrlModifier));
    // Neither a ctrl-click nor a shift-click on the only selected row drops it.
    paneltest::tableModel (*panel).cellClicked (1, 1, clickOn (table, 1, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (table.getNumSelectedRows(), 1);

    // REMOVE with rows 2 and 5 selected: both go, the rows below move up.
    juce::SparseSet<int> rows;
    // The ranges are half-open, so these select rows 1 and 4, take1 and take4. Afterwards take2
    // moves up to row 1 and take5 to row 3.
    rows.addRange ({ 1, 2 });
    rows.addRange ({ 4, 5 });
    table.setSelectedRows (rows);
    panel->removeSelectedRows();
    ASSERT_EQ (panel->getNumRows(), 4);
    EXPECT_EQ (panel->getQueue().get (1)->fileName, "take2.wav");
    EXPECT_EQ (panel->getQueue().get (3)->fileName, "take5.wav");
    EXPECT_EQ (table.getNumSelectedRows(), 0);
    // Four rows remain, the broken take3 among them, and the status settles on a later tick.
    EXPECT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "4 files measured."; }, 10000))
        << panel->getStatusLabel().getText();

    // Delete: nothing selected leaves the key to others; with a row selected it removes it.
    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    table.selectRow (0);
    // With a row selected, Backspace removes it the way Delete does and consumes the key.
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (panel->getNumRows(), 3);

    // A double click opens the file on the Loudness page, where Delete does nothing.
    paneltest::tableModel (*panel).cellDoubleClicked (2, 1, clickOn (table, 2));
    // After the removals, row 2 holds take5. The page switch comes on a later tick, hence the
    // wait, and the panel takes the Loudness size of 860 x 520.
    EXPECT_TRUE (pumpUntil ([&] { return panel->getCurrentPage() == PageId::loudness; }, 2000));
    EXPECT_EQ (panelSize(), juce::Point<int> (860, 520));
    EXPECT_EQ (panel->getFileNameLabel().getText(), "take5.wav");
    table.selectRow (0);
    // On the Loudness page, Delete leaves all three rows even with a row selected.
    table.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (panel->getNumRows(), 3);

    // CLEAR ALL also takes the file off the pages, selected or not.
    choosePage (1);
    // clearAll also empties the file name label the pages show.
    panel->clearAll();
    EXPECT_EQ (panel->getNumRows(), 0);
    EXPECT_EQ (panel->getFileNameLabel().getText(), "");
    EXPECT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "No files loaded."; }, 10000))
        << panel->getStatusLabel().getText();
}

// The clicks go through the table's own row handling, as a pointer's would.
TEST_F (PanelTest, ClicksOnTableRows)
{
    show();
    loadAndWait ({ paneltest::writeSine (folder, "one.wav", 0.3, -12.0).getFullPathName(),
                   paneltest::writeSine (folder, "two.wav", 0.3, -12.0).getFullPathName() });
    auto& table = panel->getFileTable();
    auto* row = table.getComponentForRowNumber (1);
    ASSERT_NE (row, nullptr);

    // Sends press, release and, for two clicks, the double-click callback to the row component
    // itself, so selection goes through the table's own mouse handling.
    auto clickOnRow = [] (juce::Component* r, int clicks, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        r->mouseDown (clickOn (*r, clicks, mods));
        r->mouseUp (clickOn (*r, clicks, mods));
        if (clicks == 2)
            r->mouseDoubleClick (clickOn (*r, clicks, mods));
    };
    auto click = [&] (int clicks, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        clickOnRow (row, clicks, mods);
    };

    click (1);
    EXPECT_TRUE (table.isRowSelected (1));
    EXPECT_EQ (panel->getFileNameLabel().getText(), "two.wav");
    click (1);
    EXPECT_EQ (table.getNumSelectedRows(), 0);
    EXPECT_EQ (panel->getFileNameLabel().getText(), "");
    click (1);
    EXPECT_TRUE (table.isRowSelected (1));

    // A right click does not deselect.
    click (1, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (table.isRowSelected (1));

    // A double click on an unselected row: the Loudness page opens on it; the row ends unselected.
    auto* other = table.getComponentForRowNumber (0);
    ASSERT_NE (other, nullptr);
    // A single click followed by a double click, as a pointer would produce. Afterwards the test
    // expects no row selected and row 0's file open on the Loudness page.
    clickOnRow (other, 1);
    clickOnRow (other, 2);
    EXPECT_EQ (table.getNumSelectedRows(), 0);
    ASSERT_TRUE (pumpUntil ([&] { return panel->getCurrentPage() == PageId::loudness; }, 2000));
    EXPECT_EQ (panel->getFileNameLabel().getText(), "one.wav");
    EXPECT_EQ (panelSize(), juce::Point<int> (860, 520));
}

TEST_F (PanelTest, CountsContinueAcrossBatches)
{
    show();
    const auto a = paneltest::writeSine (folder, "a.wav", 0.3, -12.0).getFullPathName();
    const auto b = paneltest::writeSine (folder, "b.wav", 0.3, -14.0).getFullPathName();
    // While gate.open is false, measurement stays inside the file it entered, which freezes the
    // queue at a known point.
    paneltest::GatedMeasurer gate;
    panel->setMeasurer (gate.get());
    gate.open = true;
    loadAndWait ({ a });
    EXPECT_EQ (panel->getStatusLabel().getText(), "1 file measured.");

    // The second batch is held in its first file: the status shows the running count.
    gate.open = false;
    panel->enqueuePaths ({ b, a });
    // The total of 3 includes the file from the first batch, so a new LOAD does not reset the
    // counts.
    EXPECT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "Measuring 1 of 3..."; }, 5000))
        << panel->getStatusLabel().getText();
    EXPECT_TRUE (panel->getProgressBar().isVisible());

    // The bar belongs to the Files page; measuring goes on behind the other pages.
    choosePage (2);
    // A short pump lets the page change hide the bar on a tick.
    paneltest::pump (150);
    EXPECT_FALSE (panel->getProgressBar().isVisible());
    choosePage (1);
    gate.open = true;
    ASSERT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "3 files measured."; }, 60000));
    EXPECT_FALSE (panel->getProgressBar().isVisible());
}

// REMOVE leaves the workers measuring: the file held in measurement is not started again, and
// the waiting ones follow without another LOAD.
TEST_F (PanelTest, RemoveLeavesTheFileBeingMeasuredAlone)
{
    const auto first = paneltest::writeSine (folder, "first.wav", 0.3, -12.0).getFullPathName();
    const auto a = paneltest::writeSine (folder, "a.wav", 0.3, -12.0).getFullPathName();
    const auto b = paneltest::writeSine (folder, "b.wav", 0.3, -12.0).getFullPathName();
    paneltest::GatedMeasurer gate;
    panel->setMeasurer (gate.get());

    panel->enqueuePaths ({ first });
    // gate.entered counts calls into the measurer. Waiting for 1 guarantees the first file is held
    // mid-measurement before more are queued.
    ASSERT_TRUE (pumpUntil ([&] { return gate.entered == 1; }, 10000)); // held inside the first file
    panel->enqueuePaths ({ a, b });
    panel->removeSelectedRows(); // nothing selected: nothing goes
    EXPECT_TRUE (panel->isMeasuring());
    paneltest::pump (200);
    // No file has finished, so the table is still empty: rows appear only once their file is done.
    EXPECT_EQ (panel->getNumRows(), 0);
    gate.open = true;

    ASSERT_TRUE (pumpUntil ([&] { return ! panel->isMeasuring() && panel->getNumRows() == 3; }, 60000));
    EXPECT_EQ (panel->getQueue().get (0)->path, first);
    EXPECT_EQ (panel->getQueue().get (1)->path, a);
    EXPECT_EQ (panel->getQueue().get (2)->path, b);
    EXPECT_TRUE (panel->getQueue().get (0)->measured);
    // Three entries for three files means each file entered the measurer exactly once.
    EXPECT_EQ (gate.entered, 3) << "a file was measured twice";
    EXPECT_TRUE (pumpUntil ([&] { return panel->getStatusLabel().getText() == "3 files measured."; }, 10000))
        << panel->getStatusLabel().getText();
}

// A picture of the Files page with rows that break the rules, saved for a person to look at;
// the red cells are checked here too.
TEST_F (PanelTest, FilesPageSnapshotShowsRedCells)
{
    show();
    panel->setTarget (-14.0);
    panel->setThreshold (-1.0);
    loadAndWait ({ paneltest::writeSine (folder, "hot master.wav", 2.0, 0.0).getFullPathName(),
                   paneltest::writeSine (folder, "on target.wav", 2.0, -14.2).getFullPathName(),
                   paneltest::writeSilence (folder, "silence.wav", 1.0).getFullPathName(),
                   paneltest::writeGarbage (folder, "broken.wav").getFullPathName() });

    // The full-scale sine peaks at 0.0 dBFS, which the cell rules mark red. The silent file has a
    // missing integrated reading and shows a dash. The broken file's length column holds its error
    // text.
    EXPECT_EQ (cellText (0, filetable::maxColumn), "0.0 dBFS");
    EXPECT_EQ (cellText (2, filetable::integratedColumn), "-");
    EXPECT_TRUE (cellText (3, filetable::lengthColumn).isNotEmpty());

    panel->repaint();
    paneltest::pump (200);
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (testpictures::saveInBuildFolder (image, "panel-files-page.png"));

    // Count reddish text pixels in each row of the table.
    const auto rowHeight = panel->getFileTable().getRowHeight();
    // Rows start under the header, and row n covers rowHeight pixels from tableTop + n *
    // rowHeight.
    const auto tableTop = panel->getFileTable().getY() + panel->getFileTable().getHeaderHeight();
    auto redPixelsInRow = [&] (int row, int x0, int x1)
    {
        int n = 0;
        for (int y = tableTop + row * rowHeight; y < tableTop + (row + 1) * rowHeight; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getRed() > 120 && c.getGreen() < 90 && c.getBlue() < 80)
                    ++n;
            }
        return n;
    };
    // Row 1, the on-target file, is left out of the whole-row counts. In the last check, 232 is
    // the File column's width at scale 1, so only that column of the row is checked.
    const auto left = panel->getFileTable().getX(), right = panel->getFileTable().getRight();
    EXPECT_GT (redPixelsInRow (0, left, right), 20);   // hot master: integrated, true peak, max, overs
    EXPECT_GT (redPixelsInRow (2, left, right), 0);    // silence: the integrated dash
    EXPECT_GT (redPixelsInRow (3, left, right), 20);   // broken: name and reason
    // The file-name column of a measured file is never red.
    EXPECT_EQ (redPixelsInRow (1, left, left + 232), 0);
}

// Every page at Medium and Large, saved for a person to look at. The corner triangle keeps its
// 18 x 18 pixels at every size.
TEST_F (PanelTest, PageSnapshotsAtMediumAndLarge)
{
    show();
    const char* names[] { "files", "loudness", "levels" };
    for (int page = 0; page < 3; ++page)
        for (auto preset : { 1.0f, 1.5f })
        {
            choosePage (page + 1);
            panel->setWindowScale (preset);
            // The pump lets the next tick apply the preset before the snapshot is taken.
            paneltest::pump (250);
            const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
            ASSERT_TRUE (testpictures::saveInBuildFolder (
                image, juce::String ("panel-") + names[page] + (preset > 1.0f ? "-large" : "-medium") + ".png"));

            const auto w = image.getWidth(), h = image.getHeight();
            // The pixel at w - 6, h - 6 lies inside the corner triangle and must have its colour.
            // The one at w - 16, h - 16 lies beyond the triangle's diagonal, which shows the
            // triangle did not grow with the page.
            EXPECT_EQ (image.getPixelAt (w - 6, h - 6), juce::Colour (0xff807888)) << names[page] << " " << preset;
            EXPECT_NE (image.getPixelAt (w - 16, h - 16), juce::Colour (0xff807888)) << names[page] << " " << preset;
            // The button stays 18 x 18 and 2 px in from the corner for every page and preset.
            EXPECT_EQ (panel->getResizeButton().getBounds(), juce::Rectangle<int> (w - 20, h - 20, 18, 18));
        }
}
