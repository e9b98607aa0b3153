#include "ReportTestSupport.h"

#include "reports/OfflinePrintout.h"
#include "reports/ReportCharts.h"
#include "reports/ReportFiles.h"
#include "reports/ReportTable.h"

#include <unistd.h>

namespace
{
    // The sheet's colours as written down for it, not read back from the code.
    const juce::Colour ink { 0xff2a2820 };
    const juce::Colour red { 0xffb8352a };
    const juce::Colour paper { 0xffefebe1 };
    const juce::Colour chartPaper { 0xfff6f3ec };

    // A sheet as the main panel holds it: `width` x `height` pixels at `scale`.
    struct Sheet
    {
        Sheet (int width, int height, float scale, ReportSnapshot snapshot)
        {
            sheet.setScale (scale);
            sheet.setBounds (0, 0, width, height);
            sheet.setSnapshot (std::move (snapshot));
            sheet.revealFile = [this] (const juce::File& f) { revealed.add (f); };
        }

        OfflinePrintout sheet;
        juce::Array<juce::File> revealed;
    };

    // The pixel of a PNG picture at sheet units (u, v), for a sheet whose page starts at (x0, y0).
    juce::Colour at (const juce::Image& picture, float x0, float y0, float u, float v)
    {
        return picture.getPixelAt ((int) ((u - x0) * 3.0f) + 1, (int) ((v - y0) * 3.0f) + 1);
    }

    juce::Rectangle<int> pictureArea (float x0, float y0, float u, float v, float w, float h)
    {
        return juce::Rectangle<float> ((u - x0) * 3.0f, (v - y0) * 3.0f, w * 3.0f, h * 3.0f).toNearestInt();
    }

    std::vector<SharedMeasurement> pointers (const std::vector<std::shared_ptr<FileMeasurement>>& list)
    {
        return { list.begin(), list.end() };
    }

    void clearPrintouts()
    {
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).deleteRecursively();
    }
}

TEST (OfflinePrintout, StartsHiddenAndCloseRunsOnClose)
{
    OfflinePrintout sheet;
    EXPECT_FALSE (sheet.isVisible());
    EXPECT_EQ (sheet.getPngButton().getButtonText(), "PNG");
    EXPECT_EQ (sheet.getTextButton().getButtonText(), "TEXT");
    EXPECT_EQ (sheet.getCloseButton().getButtonText(), "CLOSE");
    EXPECT_EQ (sheet.getCloseButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff4a7a3a));

    sheet.getCloseButton().triggerClick();          // no onClose yet: nothing happens
    ASSERT_TRUE (messagepump::pumpPosted());
    int closed = 0;
    sheet.onClose = [&] { ++closed; };
    sheet.getCloseButton().triggerClick();
    ASSERT_TRUE (messagepump::pumpPosted());
    EXPECT_EQ (closed, 1);
}

TEST (OfflinePrintout, GeometryInSheetUnits)
{
    // A panel of 800 x 500 units: the page is 720 x 440, 40 from the left and 30 from the top.
    EXPECT_EQ (OfflinePrintout::sheetArea (800, 500, 1.0f), juce::Rectangle<float> (40, 30, 720, 440));
    EXPECT_EQ (OfflinePrintout::sheetArea (1200, 750, 1.5f), juce::Rectangle<float> (40, 30, 720, 440));
    EXPECT_EQ (OfflinePrintout::sheetArea (1000, 856, 1.0f), juce::Rectangle<float> (140, 193, 720, 470));

    // PNG, TEXT, CLOSE at the page's bottom right, 68 x 22 units with gaps of 8, scaled and rounded.
    auto r = reporttest::record();
    Sheet at1 (1000, 560, 1.0f, reporttest::snapshotOf (PageId::loudness, 0, r));
    EXPECT_EQ (at1.sheet.getCloseButton().getBounds(), juce::Rectangle<int> (766, 481, 68, 22));
    EXPECT_EQ (at1.sheet.getTextButton().getBounds(), juce::Rectangle<int> (690, 481, 68, 22));
    EXPECT_EQ (at1.sheet.getPngButton().getBounds(), juce::Rectangle<int> (614, 481, 68, 22));

    Sheet at15 (1500, 840, 1.5f, reporttest::snapshotOf (PageId::loudness, 0, r));
    EXPECT_EQ (at15.sheet.getCloseButton().getBounds(), juce::Rectangle<int> (1149, 722, 102, 33));
    EXPECT_EQ (at15.sheet.getPngButton().getBounds(), juce::Rectangle<int> (921, 722, 102, 33));

    EXPECT_FLOAT_EQ (OfflinePrintout::captureFactor (0.75f), 4.0f);
    EXPECT_FLOAT_EQ (OfflinePrintout::captureFactor (1.0f), 3.0f);
    EXPECT_FLOAT_EQ (OfflinePrintout::captureFactor (1.5f), 2.0f);
    EXPECT_FLOAT_EQ (OfflinePrintout::captureFactor (0.1f), 8.0f);
    EXPECT_FLOAT_EQ (OfflinePrintout::captureFactor (4.0f), 1.0f);
}

TEST (OfflinePrintout, PictureIsThreePixelsPerSheetUnit)
{
    auto r = reporttest::record();
    const auto snapshot = reporttest::snapshotOf (PageId::levels, 0, r);

    Sheet full (1000, 560, 1.0f, snapshot);
    EXPECT_EQ (full.sheet.createPicture().getBounds(), juce::Rectangle<int> (0, 0, 2160, 1410));

    Sheet large (1500, 840, 1.5f, snapshot);
    EXPECT_EQ (large.sheet.createPicture().getBounds(), juce::Rectangle<int> (0, 0, 2160, 1410));

    // A small window: a smaller page, still three pixels per unit.
    Sheet small (700, 400, 1.0f, snapshot);
    EXPECT_EQ (small.sheet.createPicture().getBounds(), juce::Rectangle<int> (0, 0, 1920, 1020));
}

TEST (OfflinePrintout, PicturePixelsWhereTheSheetFixesThem)
{
    auto r = reporttest::record();
    r->integratedLufs = -17.3;                           // off target: a red Integrated cell
    Sheet s (1000, 560, 1.0f, reporttest::snapshotOf (PageId::loudness, 0, r));
    const auto picture = s.sheet.createPicture();
    reporttest::save (picture, "pixels-loudness-full");
    const float x0 = 140, y0 = 45, L = 166;

    // Paper, and the chart box's fill where nothing is drawn over it.
    EXPECT_EQ (at (picture, x0, y0, 150, 505), paper);
    EXPECT_EQ (at (picture, x0, y0, 824, 126), chartPaper);

    // The title in ink, from the top of the page plus 26.
    EXPECT_TRUE (reporttest::anyPixelNear (picture, pictureArea (x0, y0, L, 71, 200, 18), ink, 12));
    EXPECT_FALSE (reporttest::anyPixelNear (picture, pictureArea (x0, y0, L, 50, 200, 18), ink, 60));

    // The chart takes 120 units and the key three rows, so the first row starts at 308; its
    // Integrated cell (after File 210 and Length 66) is red, its File cell is not.
    EXPECT_TRUE (reporttest::anyPixelNear (picture, pictureArea (x0, y0, L + 276, 308, 96, 12), red, 12));
    EXPECT_FALSE (reporttest::anyPixelNear (picture, pictureArea (x0, y0, L, 308, 210, 12), red, 60));
    EXPECT_TRUE (reporttest::anyPixelNear (picture, pictureArea (x0, y0, L, 308, 210, 12), ink, 12));

    // The buttons are in the picture: PNG's green face.
    EXPECT_LE (reporttest::distance (at (picture, x0, y0, 620, 484), juce::Colour (0xff4a7a3a)), 24);
}

TEST (OfflinePrintout, EveryKindDrawsItsChartOnlyForOneFile)
{
    auto r = reporttest::record();
    reporttest::addOvers (*r, { { 30.0, -0.2 }, { 120.0, 0.1 } });
    std::vector<std::shared_ptr<FileMeasurement>> list;
    for (int i = 0; i < 6; ++i)
        list.push_back (reporttest::record ("Track " + juce::String (i + 1) + ".wav"));
    list[2]->isMono = true;
    list[3]->truePeakLeftDbtp = 0.2;

    for (auto page : { PageId::loudness, PageId::levels, PageId::files })
        for (int kind = 0; kind < reportkinds::kindNames (page).size(); ++kind)
        {
            auto snapshot = page == PageId::files
                                ? *ReportSnapshot::forFiles (pointers (list), kind, -14.0, -0.3, reporttest::fixedTime())
                                : reporttest::snapshotOf (page, kind, r);
            Sheet s (1000, 560, 1.0f, snapshot);
            const auto picture = s.sheet.createPicture();
            const auto name = reportkinds::kindName (page, kind);
            reporttest::save (picture, juce::String ((int) page) + " " + name);

            // The chart box sits right under the header rule; a Files sheet starts its table there.
            const bool hasChart = page != PageId::files;
            EXPECT_EQ (reporttest::anyPixelNear (picture, pictureArea (140, 45, 166, 121, 668, 4), chartPaper, 0), hasChart)
                << name;
            EXPECT_EQ (reportcharts::keyItems (s.sheet.getSnapshot()).empty(), ! hasChart) << name;
        }
}

TEST (OfflinePrintout, MoreRowsThanFitEndWithAndMoreAboveTheFooter)
{
    std::vector<std::shared_ptr<FileMeasurement>> list;
    for (int i = 0; i < 40; ++i)
        list.push_back (reporttest::record ("Track " + juce::String (i + 1).paddedLeft ('0', 2) + ".wav"));

    Sheet s (1000, 560, 1.0f, *ReportSnapshot::forFiles (pointers (list), 0, -14.0, -0.3, reporttest::fixedTime()));
    EXPECT_EQ (s.sheet.getSnapshot().subjectText, "40 files");
    const auto picture = s.sheet.createPicture();
    reporttest::save (picture, "files-40-rows");

    // Rows start at 136, 14 apart: 22 of them fit, then the "... and more" line at 444 (its ink
    // and the footer's are lighter, at alpha 0x99 and 0x8c).
    const auto area = s.sheet.getSheetArea();
    EXPECT_EQ (OfflinePrintout::rowsThatFit (136, area, 40), 22);
    EXPECT_EQ (OfflinePrintout::rowsThatFit (136, area, 22), 22);
    EXPECT_EQ (OfflinePrintout::rowsThatFit (136, area, 3), 3);
    const auto inkIn = [&] (float v, float h)
    {
        return reporttest::anyPixelNear (picture, pictureArea (140, 45, 166, v, 300, h),
                                         paper.overlaidWith (ink.withAlpha ((juce::uint8) 0x8c)), 30);
    };
    EXPECT_TRUE (inkIn (430, 12));      // row 22
    EXPECT_TRUE (inkIn (444, 12));      // ... and more
    EXPECT_TRUE (inkIn (461, 11));      // Red means ...

    // Wherever the table starts, the "... and more" line (12 high) ends above the footer's first
    // line, 54 above the page's bottom edge.
    const auto footerTop = (float) (int) area.getBottom() - 54.0f;
    for (float top = 120; top < 420; top += 0.5f)
    {
        const auto shown = OfflinePrintout::rowsThatFit (top, area, 1000);
        EXPECT_LE (top + 14.0f * (float) shown + 12.0f, footerTop) << "table from " << top;
    }
}

// The sheet keeps the record it draws its chart from: a file removed from the list while its sheet
// is up still draws and exports whole (the address sanitizer run reads it after every other owner
// has let go), and closing the sheet is what lets the record go.
TEST (OfflinePrintout, ASheetThatIsUpKeepsItsChartUntilItIsClosed)
{
    auto r = reporttest::record();
    Sheet s (1000, 560, 1.0f, reporttest::snapshotOf (PageId::levels, reportkinds::phaseReport, r));
    reporttest::save (s.sheet.createPicture(), "lifetime-before");

    const std::weak_ptr<const FileMeasurement> watched = r;
    r.reset();   // the list and the pages have let go
    ASSERT_FALSE (watched.expired());

    EXPECT_EQ (s.sheet.getSnapshot().rows.size(), 1);
    const auto picture = s.sheet.createPicture();
    reporttest::save (picture, "lifetime-after");
    EXPECT_TRUE (reporttest::anyPixelNear (picture, pictureArea (140, 45, 166, 121, 668, 4), chartPaper, 0));

    clearPrintouts();
    EXPECT_TRUE (s.sheet.exportText (reporttest::fixedTime()).existsAsFile());
    EXPECT_TRUE (s.sheet.exportPng (reporttest::fixedTime()).existsAsFile());

    s.sheet.close();
    EXPECT_FALSE (s.sheet.isVisible());
    EXPECT_TRUE (watched.expired());
}

TEST (OfflinePrintout, ExportsLandInThePrintoutsFolderAndOpenIt)
{
    clearPrintouts();
    auto r = reporttest::record();
    Sheet s (1000, 560, 1.0f, reporttest::snapshotOf (PageId::levels, reportkinds::peakSummary, r));

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (documents, juce::File ("~/Documents"));
    const auto folder = documents.getChildFile ("Orvane/Tonnika Printouts");
    EXPECT_FALSE (folder.exists());

    // The PNG button: the folder is made with its parents on the first export.
    s.sheet.getPngButton().triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return s.revealed.size() == 1; }, 5000));
    const auto png = s.revealed[0];
    EXPECT_TRUE (png.existsAsFile());
    EXPECT_EQ (png.getParentDirectory(), folder);
    EXPECT_TRUE (png.getFileName().startsWith ("Tonnika Offline Peak summary 20"));
    EXPECT_TRUE (png.hasFileExtension ("png"));
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getBounds(), juce::Rectangle<int> (0, 0, 2160, 1410));

    s.sheet.getTextButton().triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return s.revealed.size() == 2; }, 5000));
    EXPECT_TRUE (s.revealed[1].existsAsFile());
    EXPECT_TRUE (s.revealed[1].hasFileExtension ("txt"));

    // Named from the kind and the time of writing, to the second; the sheet says what it wrote and
    // where, for a few seconds, and the picture it writes does not carry that line.
    const auto named = s.sheet.exportPng (reporttest::fixedTime());
    EXPECT_EQ (named.getFileName(), "Tonnika Offline Peak summary 2026-03-14 094107.png");
    EXPECT_EQ (s.sheet.getNote(), "Saved Tonnika Offline Peak summary 2026-03-14 094107.png in ~/Documents/Orvane/Tonnika Printouts");
    EXPECT_EQ (reportfiles::printoutsFolderLabel(), "~/Documents/Orvane/Tonnika Printouts");
    reporttest::save (s.sheet.createComponentSnapshot (s.sheet.getLocalBounds()), "sheet-with-saved-note");
    s.sheet.exportPng (reporttest::fixedTime());     // taken while the note is up
    const auto again = juce::ImageFileFormat::loadFrom (named), first = juce::ImageFileFormat::loadFrom (png);
    ASSERT_EQ (again.getBounds(), first.getBounds());
    int differing = 0;
    // Left of the buttons, which the clicks left in another state: the footer is the folder's line.
    for (int y = 0; y < first.getHeight(); y += 2)
        for (int x = 0; x < first.getWidth() * 3 / 5; x += 2)
            differing += again.getPixelAt (x, y) != first.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return s.sheet.getNote().isEmpty(); }, OfflinePrintout::noteMs + 5000));
    EXPECT_EQ (reportfiles::reportBaseName ("Delivery check", juce::Time (2026, 0, 5, 17, 3, 9, 0, true)),
               "Tonnika Offline Delivery check 2026-01-05 170309");
}

TEST (OfflinePrintout, TwoExportsInOneSecondReplaceEachOther)
{
    clearPrintouts();
    auto first = reporttest::record ("First.wav");
    auto second = reporttest::record ("Second.wav");
    Sheet s (1000, 560, 1.0f, reporttest::snapshotOf (PageId::loudness, 0, first));

    const auto text1 = s.sheet.exportText (reporttest::fixedTime());
    const auto png1 = s.sheet.exportPng (reporttest::fixedTime());
    juce::MemoryBlock pngBefore;
    png1.loadFileAsData (pngBefore);

    s.sheet.setSnapshot (reporttest::snapshotOf (PageId::loudness, 0, second));
    EXPECT_EQ (s.sheet.exportText (reporttest::fixedTime()), text1);
    EXPECT_EQ (s.sheet.exportPng (reporttest::fixedTime()), png1);

    EXPECT_TRUE (text1.loadFileAsString().contains ("Second.wav"));
    EXPECT_FALSE (text1.loadFileAsString().contains ("First.wav"));
    juce::MemoryBlock pngAfter;
    png1.loadFileAsData (pngAfter);
    EXPECT_NE (pngBefore, pngAfter);
    EXPECT_EQ (text1.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                 | juce::File::ignoreHiddenFiles), 2);
}

TEST (OfflinePrintout, AFolderThatCannotBeMadeWritesNothing)
{
    auto r = reporttest::record();
    const auto documents = juce::File ("~/Documents");

    // A file stands where each folder of the path should be.
    for (auto blocked : { juce::String(), juce::String ("Orvane"), juce::String ("Orvane/Tonnika Printouts") })
    {
        clearPrintouts();
        const auto obstacle = blocked.isEmpty() ? documents : documents.getChildFile (blocked);
        ASSERT_TRUE (obstacle.getParentDirectory().createDirectory());
        ASSERT_TRUE (obstacle.replaceWithText ("in the way"));

        Sheet s (1000, 560, 1.0f, reporttest::snapshotOf (PageId::loudness, 0, r));
        EXPECT_EQ (s.sheet.exportText (reporttest::fixedTime()), juce::File()) << blocked;
        EXPECT_TRUE (s.sheet.getNote().startsWith ("Could not save Tonnika Offline Full report 2026-03-14 094107.txt")) << s.sheet.getNote();
        EXPECT_EQ (s.sheet.exportPng (reporttest::fixedTime()), juce::File()) << blocked;
        EXPECT_TRUE (s.revealed.isEmpty()) << "a file that was not written was shown";
        EXPECT_EQ (obstacle.loadFileAsString(), "in the way");
        obstacle.deleteFile();
    }
    clearPrintouts();
}

TEST (OfflinePrintout, ADocumentsFolderItCannotWriteToWritesNothing)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write into any folder";

    clearPrintouts();
    const auto documents = juce::File ("~/Documents");
    ASSERT_TRUE (documents.createDirectory());
    ASSERT_TRUE (documents.setReadOnly (true));

    auto r = reporttest::record();
    Sheet s (1000, 560, 1.0f, reporttest::snapshotOf (PageId::loudness, 0, r));
    EXPECT_EQ (s.sheet.exportText (reporttest::fixedTime()), juce::File());
    EXPECT_EQ (s.sheet.exportPng (reporttest::fixedTime()), juce::File());
    EXPECT_EQ (documents.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    documents.setReadOnly (false);
    clearPrintouts();
}

TEST (PrintoutsFolder, FollowsTheDesktopsDocumentsFolder)
{
    const auto config = juce::File ("~/.config/user-dirs.dirs");
    const auto papers = juce::File ("~/Papers");
    ASSERT_TRUE (papers.createDirectory());
    ASSERT_TRUE (config.getParentDirectory().createDirectory());
    ASSERT_TRUE (config.replaceWithText ("# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));

    EXPECT_EQ (reportfiles::printoutsFolder(), papers.getChildFile ("Orvane/Tonnika Printouts"));
    EXPECT_TRUE (papers.getChildFile ("Orvane/Tonnika Printouts").isDirectory());

    config.deleteFile();
    papers.deleteRecursively();
    EXPECT_EQ (reportfiles::printoutsFolder(), juce::File ("~/Documents/Orvane/Tonnika Printouts"));
    EXPECT_EQ (reportfiles::printoutsFolderIn ({}), juce::File());
    clearPrintouts();
}
