/*
 * Checks how ReportSnapshot::forFile and forFiles turn shared measurement records into a printable
 * snapshot: the page and kind it takes, its subject and date texts, the target and threshold it
 * carries, and the rows it judges. A file snapshot keeps the record itself for the chart. A files
 * snapshot keeps no record and copies only the measured records into rows, so the rows stay
 * readable after the records are released. A null or unmeasured record gives no snapshot, and so
 * does an empty list, but a list of failed files still gives an empty sheet.
 */
#include "ReportTestSupport.h"

TEST (ReportSnapshot, OneFileForTheLoudnessAndLevelsPages)
{
    auto r = reporttest::record();
    // Kind 5 is past the end of the levels page's list. Target -9 puts the record's -14.2 LUFS 5.2
    // LU off, and threshold -2 lies below its -1.1 dBTP true peak.
    const auto s = ReportSnapshot::forFile (PageId::levels, 5, r, -9.0, -2.0, reporttest::fixedTime());
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->page, PageId::levels);
    EXPECT_EQ (s->kind, reportkinds::phaseReport);       // the last kind of the page's list
    EXPECT_EQ (s->kindName(), "Phase report");
    EXPECT_EQ (s->subjectText, "Closing Credits.wav");
    // The date text is kept to the minute, so the fixed time's seconds are dropped.
    EXPECT_EQ (s->dateText, "2026-03-14 09:41");
    EXPECT_EQ (s->target, -9.0);
    EXPECT_EQ (s->threshold, -2.0);
    // A pointer comparison: the snapshot holds the very shared record it was given.
    EXPECT_EQ (s->chartRecord, r);
    ASSERT_EQ (s->rows.size(), 1);
    EXPECT_TRUE (s->rows[0].offTarget);                 // judged against the target it was given
    EXPECT_TRUE (s->rows[0].overThreshold);

    // A negative kind clamps to the first, kind 0, even with no time given.
    EXPECT_EQ (ReportSnapshot::forFile (PageId::loudness, -3, r, -14.0, -0.3, {})->kind, 0);

    // Nothing selected, or a file that did not measure: no sheet.
    EXPECT_FALSE (ReportSnapshot::forFile (PageId::loudness, 0, nullptr, -14.0, -0.3, {}).has_value());
    r->measured = false;
    EXPECT_FALSE (ReportSnapshot::forFile (PageId::loudness, 0, r, -14.0, -0.3, {}).has_value());
}

TEST (ReportSnapshot, FilesPageCountsOnlyMeasuredFiles)
{
    std::vector<std::shared_ptr<FileMeasurement>> list;
    std::vector<SharedMeasurement> records;
    for (auto name : { "a.wav", "broken.wav", "c.wav" })
    {
        list.push_back (reporttest::record (name));
        records.push_back (list.back());
    }
    // The middle record fails, so it is left out of both the rows and the file count.
    list[1]->measured = false;
    list[1]->errorText = "The file stopped part way through.";

    // Kind 9 is past the files page's list and becomes its last kind.
    auto s = ReportSnapshot::forFiles (records, 9, -14.0, -0.3, reporttest::fixedTime());
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->page, PageId::files);
    EXPECT_EQ (s->kindName(), "True peak log");
    EXPECT_EQ (s->chartRecord, nullptr);
    EXPECT_EQ (s->subjectText, "2 files");
    ASSERT_EQ (s->rows.size(), 2);
    EXPECT_EQ (s->rows[0].name, "a.wav");
    EXPECT_EQ (s->rows[1].name, "c.wav");

    // A single file takes the singular in the subject text.
    EXPECT_EQ (ReportSnapshot::forFiles ({ list[0] }, 0, -14.0, -0.3, {})->subjectText, "1 file");

    // Only failed files: the sheet still opens, empty.
    const auto failedOnly = ReportSnapshot::forFiles ({ list[1] }, 0, -14.0, -0.3, {});
    ASSERT_TRUE (failedOnly.has_value());
    EXPECT_EQ (failedOnly->subjectText, "0 files");
    EXPECT_TRUE (failedOnly->rows.isEmpty());

    // An empty list: REPORT does nothing.
    EXPECT_FALSE (ReportSnapshot::forFiles ({}, 0, -14.0, -0.3, {}).has_value());
}

TEST (ReportSnapshot, RowsAreCopiesThatOutliveTheirRecords)
{
    auto r = reporttest::record();
    auto s = ReportSnapshot::forFiles ({ r }, 0, -14.0, -0.3, {});
    // The rows must still read correctly after the test drops its own reference to the record.
    r.reset();
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->rows[0].name, "Closing Credits.wav");
    EXPECT_EQ (s->rows[0].integrated, -14.2);
}
