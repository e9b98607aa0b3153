/*
 * Checks the plain-text report. textreport::reportText lays out a header, a table whose cells are
 * padded to fixed widths, and a footer. OfflinePrintout::exportText writes that text into the
 * printouts folder under a name built from the kind and the time, then passes the file to
 * revealFile when one is set. The helpers rebuild the expected text by hand: header takes the kind
 * name, footer holds the build details, and onDisk turns each line end into CR LF. This lets the
 * tests compare whole files byte for byte.
 */
#include "ReportTestSupport.h"
#include "build/BuildInfo.h"

#include "reports/OfflinePrintout.h"
#include "reports/ReportFiles.h"
#include "reports/TextReport.h"

#include <string>

namespace
{
    // What the file on disk holds: every "\n" written as CR LF.
    std::string onDisk (const std::string& text)
    {
        // For example, "a\nb" becomes "a\r\nb". Any other byte, including a lone '\r', passes
        // through unchanged.
        std::string bytes;
        for (auto c : text)
        {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        return bytes;
    }

    std::string bytesOf (const juce::File& file)
    {
        // Reads the raw bytes, so a byte-order mark or a stray line end would show up in the
        // comparison.
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return std::string ((const char*) block.getData(), block.getSize());
    }

    const std::string header (const char* kind)
    {
        // The figures match the default target and threshold that snapshotOf and the forFiles
        // calls here use.
        return std::string ("Orvane\n" TONNIKA_SIGNUP_HOST "\n\nTonnika Offline - ") + kind + "\n"
               "==================================\n"
               "\n"
               "Measured   2026-03-14 09:41\n"
               "Target     -14.0 LUFS\n"
               "Threshold  -0.3 dBTP\n"
               "Standard   ITU-R BS.1770-5\n"
               "Overs      counted above -0.3 dBTP when measured\n"
               "\n";
    }

    const std::string footer = "\nmade by tallowmere // " TONNIKA_SIGNUP_HOST " // build " TONNIKA_VERSION "\n";

    std::shared_ptr<FileMeasurement> named (const char* utf8Name)
    {
        // Decodes the literal as UTF-8 before it becomes the record's name.
        return reporttest::record (juce::String (juce::CharPointer_UTF8 (utf8Name)));
    }
}

TEST (TextReport, LoudnessFullReportByteForByte)
{
    auto r = reporttest::record();
    // Three overs give the Overs column its 3. The true peak cell still shows -1.1, the louder
    // channel.
    reporttest::addOvers (*r, { { 12.0, -0.2 }, { 40.0, -0.1 }, { 90.0, 0.1 } });
    OfflinePrintout sheet;
    sheet.setSnapshot (reporttest::snapshotOf (PageId::loudness, 0, r));
    juce::Array<juce::File> revealed;
    // Records each call instead of acting on it, so the test can check that exportText reveals
    // exactly the file it wrote.
    sheet.revealFile = [&] (const juce::File& f) { revealed.add (f); };

    // The File column is padded to 34 code points and every other cell to 14, so each line ends in
    // trailing spaces.
    const std::string expected = header ("Full report")
        + "File                              Length        Integrated    Range         True peak     Overs         \n"
          "Closing Credits.wav               3:07          -14.2 LUFS    6.3 LU        -1.1 dBTP     3             \n"
        + footer;
    EXPECT_EQ (textreport::reportText (sheet.getSnapshot()).toStdString(), expected);

    const auto file = sheet.exportText (reporttest::fixedTime());
    ASSERT_TRUE (file.existsAsFile());
    // The name joins the kind name and the time, down to the second, with no separators in the
    // time of day.
    EXPECT_EQ (file.getFileName(), "Tonnika Offline Full report 2026-03-14 094107.txt");
    EXPECT_EQ (file.getParentDirectory(), reportfiles::printoutsFolder());
    // CR LF line ends, no byte-order mark.
    EXPECT_EQ (bytesOf (file), onDisk (expected));
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], file);
}

TEST (TextReport, DeliveryCheckOverFortyFilesCarriesEveryRow)
{
    // A 34-character name runs straight into the next column, a 33-character one gets one space,
    // a non-ASCII name is padded by code points, and the mono suffix counts in the padding.
    auto exact = named ("Album Master Final Version 12a.wav");
    exact->durationSeconds = 59.9;
    exact->integratedLufs = -14.0;
    exact->loudnessRangeLu = 5.0;
    exact->truePeakLeftDbtp = exact->truePeakRightDbtp = -1.0;

    auto shorter = named ("Album Master Final Version 12.wav");
    shorter->durationSeconds = 187.0;
    shorter->integratedLufs = -16.2;
    shorter->hasLoudnessRange = false;
    shorter->truePeakLeftDbtp = -0.1;
    reporttest::addOvers (*shorter, { { 1.0, -0.2 }, { 2.0, -0.15 }, { 3.0, -0.1 } });

    auto silent = named ("\xc3\x9c" "ber Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x93 Caf\xc3\xa9.wav");
    silent->durationSeconds = 2.0;
    silent->integratedLufs = -200.0;
    silent->hasLoudnessRange = false;
    silent->truePeakLeftDbtp = silent->truePeakRightDbtp = -200.0;

    auto mono = named ("Voice.wav");
    mono->isMono = true;
    mono->durationSeconds = 75.0;
    mono->integratedLufs = -13.5;
    mono->loudnessRangeLu = 2.4;
    mono->truePeakLeftDbtp = mono->truePeakRightDbtp = -0.3;

    std::vector<SharedMeasurement> records;
    // Ten copies of the same four records make forty rows. Every one is expected in the text, so
    // the text report is not cut to a page.
    for (int i = 0; i < 10; ++i)
        records.insert (records.end(), { exact, shorter, silent, mono });

    auto snapshot = ReportSnapshot::forFiles (records, reportkinds::deliveryCheck, -14.0, -0.3, reporttest::fixedTime());
    ASSERT_TRUE (snapshot.has_value());
    EXPECT_EQ (snapshot->subjectText, "40 files");

    std::string rows;
    // Expected texts for each row: the silent file reads "-- LUFS" and "-- dBTP", and both missing
    // ranges read "--". The second file is 2.2 LU off target and over the threshold at -0.1 dBTP,
    // which makes it CHECK.
    for (int i = 0; i < 10; ++i)
        rows += "Album Master Final Version 12a.wav0:59          -14.0 LUFS    5.0 LU        -1.0 dBTP     0             PASS          \n"
                "Album Master Final Version 12.wav 3:07          -16.2 LUFS    --            -0.1 dBTP     3             CHECK         \n"
                "\xc3\x9c" "ber Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x93 Caf\xc3\xa9.wav             0:02          -- LUFS       --            -- dBTP       0             PASS          \n"
                "Voice.wav  (mono)                 1:15          -13.5 LUFS    2.4 LU        -0.3 dBTP     0             PASS          \n";
    const std::string expected = header ("Delivery check")
        + "File                              Length        Integrated    Range         True peak     Overs         Verdict       \n"
        + rows + footer;

    OfflinePrintout sheet;
    // With no revealFile set, exportText must still write the file.
    sheet.revealFile = nullptr;
    sheet.setSnapshot (*snapshot);
    const auto file = sheet.exportText (reporttest::fixedTime());
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "Tonnika Offline Delivery check 2026-03-14 094107.txt");
    EXPECT_EQ (bytesOf (file), onDisk (expected));
}

TEST (TextReport, PaddingCountsCodePointsAndNeverCuts)
{
    // Padding adds spaces up to the width and leaves a longer text whole.
    EXPECT_EQ (textreport::padded ("True peak", 14), "True peak     ");
    EXPECT_EQ (textreport::padded ("3", 14), "3             ");
    EXPECT_EQ (textreport::padded ("a name much longer than the column", 14), "a name much longer than the column");
    // The accented text has fewer code points than UTF-8 bytes. Padding it to 5 gives five
    // characters but seven bytes, which shows the padding counts code points.
    const juce::String accented (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (textreport::padded (accented, 5).length(), 5);
    EXPECT_EQ (strlen (textreport::padded (accented, 5).toRawUTF8()), 7u);
}
