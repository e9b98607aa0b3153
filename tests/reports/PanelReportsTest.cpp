/*
 * Drives the main panel through its REPORT and PRINT OUT buttons and checks the snapshot the sheet
 * shows, where the sheet sits and at what scale, and how long it holds the record its chart draws
 * from. The PanelReports fixture builds a fresh panel for each test and swaps in madeUp as the
 * measurer, so loading needs no audio decoding. The load helper waits until measuring stops and
 * the row count has grown by the number of names. The press helper pumps posted messages so a
 * click's handler has run before the next assertion. Sheet contents are read only through
 * getPrintout's snapshot.
 */
#include "ReportTestSupport.h"

#include "panel/PanelTestHelpers.h"
#include "reports/ReportTable.h"

// The report sheet and the help window as the main panel wires them: PRINT OUT and REPORT,
// the report-kind box, the sheet's place and scale, and what happens to the sheet when the
// records it shows are removed while it is up.
namespace
{
    // Made-up measurements, so a test of ten or forty files takes no time: every name holding
    // "broken" fails, the others measure with figures that follow their row number.
    FileMeasurement madeUp (const juce::String& path)
    {
        FileMeasurement r;
        r.path = path;
        r.fileName = juce::File (path).getFileName();
        // Failed files return before measured is set, and carry only a path, a file name and the
        // error text.
        if (r.fileName.contains ("broken"))
        {
            r.errorText = "The file stopped part way through.";
            return r;
        }
        // The digits in the name give n: "track07.wav" gives 7, so the file lasts 67 s at -17.5
        // LUFS, and "track03.wav" gives -15.5 LUFS.
        const auto n = r.fileName.retainCharacters ("0123456789").getIntValue();
        r.measured = true;
        r.sampleRate = 48000.0;
        r.channelsMeasured = 2;
        r.durationSeconds = 60.0 + n;
        r.integratedLufs = -14.0 - 0.5 * n;
        r.truePeakLeftDbtp = r.truePeakRightDbtp = -1.0;
        r.samplePeakMaxDbfs = -1.5;
        // Six hundred points per history; the short-term series climbs in 0.1 dB steps from -20
        // and restarts every 50 points, so its chart is not flat.
        for (int i = 0; i < 600; ++i)
        {
            r.momentaryHistory.add (-20.0f);
            r.shortTermHistory.add (-20.0f + (float) (i % 50) * 0.1f);
            r.correlationHistory.add (0.5f);
            r.samplePeakLeftHistory.add (-3.0f);
            r.samplePeakRightHistory.add (-4.0f);
        }
        // One nonzero density cell, with the maximum set to match, so the density data is not all
        // zero.
        r.imageDensity[128 * 256 + 128] = 10;
        r.imageDensityMax = 10;
        return r;
    }

    class PanelReports : public testing::Test
    {
    protected:
        void SetUp() override
        {
            panel = paneltest::makePanel (folder);
            // The stub ignores the format manager, rate, options and progress callback, and works
            // from the path alone.
            panel->setMeasurer ([] (const juce::String& path, juce::AudioFormatManager&, double, const MeasureFileOptions&,
                                    const std::function<bool (double)>&) { return madeUp (path); });
            panel->setSize (1000, 520);
        }

        void load (const juce::StringArray& names)
        {
            juce::StringArray paths;
            for (auto& name : names)
                paths.add (folder.getFile (name).getFullPathName());
            const auto before = panel->getNumRows();
            panel->enqueuePaths (paths);
            // Waiting for both conditions matters: measuring can stop before every row has been
            // added. The wait gives up after 20000 ms and fails the test.
            ASSERT_TRUE (paneltest::pumpUntil ([&] { return ! panel->isMeasuring()
                                                            && panel->getNumRows() == before + names.size(); }, 20000));
            // Refreshes the table so the later selectRow calls can reach the rows just added.
            panel->getFileTable().updateContent();
        }

        void loadTracks (int count)
        {
            juce::StringArray names;
            // Two-digit names ("track00" to "track39") keep alphabetical order and row order the
            // same, and give madeUp its n.
            for (int i = 0; i < count; ++i)
                names.add ("track" + juce::String (i).paddedLeft ('0', 2) + ".wav");
            load (names);
        }

        // The synchronous notification lets the page change, and anything tied to it such as
        // hiding the sheet, happen before the next line.
        void choosePage (int id) { panel->getPageSelector().setSelectedId (id, juce::sendNotificationSync); }

        void select (std::initializer_list<int> rows)
        {
            panel->getFileTable().deselectAllRows();
            for (auto row : rows)
                panel->getFileTable().selectRow (row, true, false);
        }

        void press (juce::Button& button)
        {
            // triggerClick posts the click instead of running it at once, so the queue is pumped
            // before anything is checked.
            button.triggerClick();
            ASSERT_TRUE (messagepump::pumpPosted());
        }

        juce::StringArray sheetNames() const
        {
            juce::StringArray names;
            for (auto& row : panel->getPrintout().getSnapshot().rows)
                names.add (row.name);
            return names;
        }

        OfflinePrintout& sheet() { return panel->getPrintout(); }

        testaudio::TempFolder folder;
        std::unique_ptr<MainComponent> panel;
    };
}

TEST_F (PanelReports, ReportListsTheSelectedRowsInListOrder)
{
    loadTracks (10);
    EXPECT_FALSE (sheet().isVisible());

    // Picked 7, 2, 5: the sheet lists 2, 5, 7.
    select ({ 7, 2, 5 });
    // The sheet lists rows in list order, not in the order they were picked.
    press (panel->getReportButton());
    ASSERT_TRUE (sheet().isVisible());
    EXPECT_EQ (sheetNames().joinIntoString (" "), "track02.wav track05.wav track07.wav");
    EXPECT_EQ (sheet().getSnapshot().subjectText, "3 files");
    EXPECT_EQ (sheet().getSnapshot().page, PageId::files);
    EXPECT_EQ (sheet().getSnapshot().kindName(), "Delivery check");
    // A Files sheet lists many files and holds no single record for a chart.
    EXPECT_EQ (sheet().getSnapshot().chartRecord, nullptr);
    EXPECT_EQ (sheet().getBounds(), panel->getLocalBounds());

    // CLOSE hides it.
    press (sheet().getCloseButton());
    EXPECT_FALSE (sheet().isVisible());

    // No selection: every row, with the kind chosen in the box.
    select ({});
    // Item index 2 of the box is the kind the sheet then reports as "True peak log".
    panel->getReportKindBox().setSelectedItemIndex (2, juce::dontSendNotification);
    press (panel->getReportButton());
    EXPECT_EQ (sheetNames().size(), 10);
    EXPECT_EQ (sheet().getSnapshot().kindName(), "True peak log");
}

TEST_F (PanelReports, FailedFilesAreLeftOutAndNotCounted)
{
    // Rows 1 and 3 are the broken ones; they are dropped from the sheet and from the file count.
    load ({ "track01.wav", "broken a.wav", "track02.wav", "broken b.wav" });
    press (panel->getReportButton());
    EXPECT_EQ (sheetNames().joinIntoString (" "), "track01.wav track02.wav");
    EXPECT_EQ (sheet().getSnapshot().subjectText, "2 files");

    // Only failed rows selected: the sheet opens, empty.
    select ({ 1, 3 });
    press (panel->getReportButton());
    EXPECT_TRUE (sheet().isVisible());
    EXPECT_TRUE (sheetNames().isEmpty());
    EXPECT_EQ (sheet().getSnapshot().subjectText, "0 files");
}

TEST_F (PanelReports, AnEmptyListReportsNothing)
{
    // With no rows at all, REPORT leaves the sheet hidden, unlike the empty sheet opened for a
    // selection of failed rows.
    press (panel->getReportButton());
    EXPECT_FALSE (sheet().isVisible());
}

TEST_F (PanelReports, TheSheetShowsWhatFitsAndTheTextEveryRow)
{
    loadTracks (40);
    press (panel->getReportButton());
    const auto& snapshot = sheet().getSnapshot();
    EXPECT_EQ (snapshot.subjectText, "40 files");
    // The page has room for fewer than the 40 rows, yet the text export below must still hold
    // every one.
    EXPECT_LT (OfflinePrintout::rowsThatFit (136, sheet().getSheetArea(), 40), 40);

    // Cleared so this export does not try to show the written file.
    sheet().revealFile = nullptr;
    const auto text = sheet().exportText (reporttest::fixedTime());
    const auto lines = juce::StringArray::fromLines (text.loadFileAsString());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (lines.indexOf (lines[13 + i]), 13 + i);
    EXPECT_TRUE (lines[13].startsWith ("track00.wav "));
    EXPECT_TRUE (lines[52].startsWith ("track39.wav "));
    EXPECT_EQ (lines[53], "");
}

TEST_F (PanelReports, PrintOutFreezesTheSelectedFile)
{
    load ({ "track01.wav", "broken.wav", "track03.wav" });

    // Nothing selected: PRINT OUT does nothing.
    choosePage (2);
    press (panel->getPrintOutButton());
    EXPECT_FALSE (sheet().isVisible());

    // A file that failed: nothing either.
    choosePage (1);
    // Selection is made on page 1 (the list) and then read by page 2, whose print-out is a
    // Loudness sheet.
    select ({ 1 });
    choosePage (2);
    press (panel->getPrintOutButton());
    EXPECT_FALSE (sheet().isVisible());

    choosePage (1);
    select ({ 2 });
    choosePage (2);
    // Index 3 on the Loudness page is "True peak log".
    panel->getReportKindBox().setSelectedItemIndex (3, juce::dontSendNotification);
    press (panel->getPrintOutButton());
    ASSERT_TRUE (sheet().isVisible());
    const auto& snapshot = sheet().getSnapshot();
    EXPECT_EQ (snapshot.page, PageId::loudness);
    EXPECT_EQ (snapshot.kindName(), "True peak log");
    EXPECT_EQ (snapshot.subjectText, "track03.wav");
    // The sheet holds the very record in queue slot 2, not a copy.
    EXPECT_EQ (snapshot.chartRecord, panel->getQueue().get (2));
    EXPECT_EQ (snapshot.target, -14.0);

    // Frozen: the file (-15.5 LUFS) was off the target of the moment, and stays so on the open
    // sheet when the target moves to meet it.
    panel->setTarget (-15.5);
    EXPECT_EQ (sheet().getSnapshot().target, -14.0);
    EXPECT_TRUE (reporttable::isCellRed (sheet().getSnapshot().rows[0], reporttable::ColumnKind::integrated));

    // The Levels page has three kinds: the fourth becomes its last, and the sheet goes away.
    choosePage (3);
    EXPECT_FALSE (sheet().isVisible());
    EXPECT_EQ (panel->getReportKindBox().getText(), "Phase report");
    press (panel->getPrintOutButton());
    EXPECT_EQ (sheet().getSnapshot().page, PageId::levels);
    EXPECT_EQ (sheet().getSnapshot().kindName(), "Phase report");
    // A new print-out takes the target in force now, so the same file is no longer off target.
    EXPECT_EQ (sheet().getSnapshot().target, -15.5);
    EXPECT_FALSE (reporttable::isCellRed (sheet().getSnapshot().rows[0], reporttable::ColumnKind::integrated));
}

TEST_F (PanelReports, TheSheetCoversThePanelAtItsScale)
{
    // The panel goes into a real window, and the queue is pumped so the window has been laid out
    // before the sheet opens.
    paneltest::PanelWindow window (*panel);
    paneltest::pump (300);
    loadTracks (2);
    press (panel->getReportButton());
    EXPECT_EQ (sheet().getBounds(), panel->getLocalBounds());
    EXPECT_FLOAT_EQ (sheet().getScale(), panel->getUiScale());

    panel->setWindowScale (0.75f);
    // Rescaling the window relays the panel out later, so the test waits until the sheet's bounds
    // catch up (up to 10000 ms).
    paneltest::pumpUntil ([&] { return sheet().getBounds() == panel->getLocalBounds(); }, 10000);
    EXPECT_EQ (sheet().getBounds(), panel->getLocalBounds());
    EXPECT_FLOAT_EQ (sheet().getScale(), panel->getUiScale());
    EXPECT_LT (sheet().getScale(), 0.8f);
    EXPECT_TRUE (sheet().isVisible());
    // In front of everything but the size triangle.
    EXPECT_EQ (panel->getIndexOfChildComponent (&sheet()), panel->getNumChildComponents() - 2);
}

// These run under AddressSanitizer in CI: a sheet that is up keeps the record it draws until it
// is closed, whatever happens to the file's row meanwhile.
TEST_F (PanelReports, RemoveWithTheSheetUpKeepsItsChart)
{
    loadTracks (3);
    select ({ 1 });
    choosePage (2);
    press (panel->getPrintOutButton());
    ASSERT_TRUE (sheet().isVisible());
    // A weak pointer watches the record without holding it, so expired() shows when the last owner
    // lets go.
    const std::weak_ptr<const FileMeasurement> shown = sheet().getSnapshot().chartRecord;
    ASSERT_FALSE (shown.expired());

    panel->removeSelectedRows();
    EXPECT_EQ (panel->getNumRows(), 2);
    // After the remove, the Loudness page no longer holds the record, so only the sheet's snapshot
    // keeps it alive.
    EXPECT_EQ (panel->getLoudnessPage().getRecord(), nullptr);
    EXPECT_EQ (sheet().getSnapshot().chartRecord, shown.lock());
    EXPECT_EQ (sheetNames().joinIntoString (" "), "track01.wav");
    // Drawing after the remove reads the record that only the snapshot still holds.
    reporttest::save (sheet().createPicture(), "panel-after-remove");
    sheet().repaint();
    paneltest::pump (50);

    press (sheet().getCloseButton());
    EXPECT_FALSE (sheet().isVisible());
    // Closing drops the snapshot's hold, and that was the last one.
    EXPECT_TRUE (shown.expired());
}

TEST_F (PanelReports, ClearAllWithTheSheetUpKeepsItsChart)
{
    loadTracks (3);
    select ({ 0 });
    choosePage (3);
    // Item index 2 on the Levels page, with row 0 selected.
    panel->getReportKindBox().setSelectedItemIndex (2, juce::dontSendNotification);
    press (panel->getPrintOutButton());
    ASSERT_EQ (sheet().getSnapshot().chartRecord, panel->getQueue().get (0));
    const std::weak_ptr<const FileMeasurement> shown = sheet().getSnapshot().chartRecord;

    panel->clearAll();
    EXPECT_EQ (panel->getNumRows(), 0);
    EXPECT_FALSE (shown.expired());
    EXPECT_EQ (sheet().getSnapshot().chartRecord, shown.lock());
    reporttest::save (sheet().createPicture(), "panel-after-clear");
    sheet().revealFile = nullptr;
    // The export writes a whole PNG from a record that no row holds any more.
    EXPECT_TRUE (sheet().exportPng (reporttest::fixedTime()).existsAsFile());

    // Leaving for another page closes the sheet, and with it goes the last hold on the record.
    choosePage (2);
    EXPECT_FALSE (sheet().isVisible());
    EXPECT_TRUE (shown.expired());
}

TEST_F (PanelReports, HelpOpensOneWindowThatGoesWithThePanel)
{
    // Counts desktop windows whose name ends in "Manual", standing for open help windows.
    const auto helpWindows = []
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Desktop::getInstance().getComponent (i)->getName().endsWith ("Manual"))
                ++n;
        return n;
    };

    panel->getHelpButton().triggerClick();
    ASSERT_TRUE (messagepump::pumpPosted());
    // A second click must reuse the open window, not open another.
    panel->getHelpButton().triggerClick();
    ASSERT_TRUE (messagepump::pumpPosted());
    EXPECT_EQ (helpWindows(), 1);
    EXPECT_TRUE (panel->getHelpWindow().isOpen());

    // Destroying the panel must take its help window off the desktop with it.
    panel.reset();
    EXPECT_EQ (helpWindows(), 0);
    paneltest::pump (100);
}
