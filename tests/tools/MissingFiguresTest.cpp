// What has no value reads as nothing outside the program: null in JSON and JSON Lines, an empty
// CSV field, "-" in the table; never the record's -200.

#include "measure/DoneResults.h"
#include "support/MeasurerRun.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    // Fixture whose four inputs are written once for the whole suite and shared by both tests: two
    // seconds of silence, a 0.3 s sine, a 5 s sine, and a file of text instead of audio.
    class MissingFigures : public ::testing::Test
    {
    protected:
        // The second test adds its own .jsonl files to the same folder, so files from this setup
        // and from earlier tests sit side by side.
        static void SetUpTestSuite()
        {
            // Held through a static pointer so it lives across both tests; TearDownTestSuite
            // deletes it once at the end.
            folder = new testaudio::TempFolder();
            testaudio::Channels silent (2), brief (2), noRange (2);
            testaudio::appendSilence (silent, 48000, 2.0);
            testaudio::appendSine (brief, 48000, 0.3, 1000.0, testaudio::dbToGain (-20.0));
            testaudio::appendSine (noRange, 48000, 5.0, 1000.0, testaudio::dbToGain (-20.0));
            testaudio::writeWav (folder->getFile ("silent.wav"), silent, 48000, 24);
            testaudio::writeWav (folder->getFile ("brief.wav"), brief, 48000, 24);
            testaudio::writeWav (folder->getFile ("norange.wav"), noRange, 48000, 24);
            // Text bytes the measurer cannot read as audio; each run that includes this file exits
            // with status 1.
            folder->getFile ("broken.wav").replaceWithText ("not audio at all");
        }

        static void TearDownTestSuite() { delete folder; }

        static inline testaudio::TempFolder* folder = nullptr;
        // Appended to each command line with no leading space, so it follows a flag ending in a
        // space; the test pairs JSON object i with CSV row i + 1, so every form must list the
        // files in this order.
        static inline const char* inputs = "silent.wav brief.wav norange.wav broken.wav";
    };

    // The figures each input has no value for; every other figure of a measured file has one.
    const std::map<juce::String, std::set<juce::String>>& expectedMissing()
    {
        // The three loudness-range figures, which all three readable files lack; `with` adds each
        // file's own missing figures to this set.
        static const std::set<juce::String> range { "loudnessRangeLu", "rangeLowLufs", "rangeHighLufs" };
        // Takes `a` by value so the static `range` stays unchanged, e.g. with (range, {
        // "integratedLufs" }) gives a set of four names.
        auto with = [] (std::set<juce::String> a, const std::set<juce::String>& b) { a.insert (b.begin(), b.end()); return a; };
        // Built once, on the first call; .at (name) in checkObject throws for a readable file not
        // listed here, which fails the test.
        static const std::map<juce::String, std::set<juce::String>> missing {
            { "silent.wav", with (range, { "integratedLufs", "truePeakDbtp", "truePeakLeftDbtp", "truePeakRightDbtp",
                                           "samplePeakMaxDbfs", "maxMomentaryLufs", "maxShortTermLufs", "peakToLoudnessLu",
                                           "gainToTargetDb", "truePeakAfterGainDbtp", "gainLimitDb" }) },
            { "brief.wav", with (range, { "integratedLufs", "maxMomentaryLufs", "maxShortTermLufs", "peakToLoudnessLu",
                                          "gainToTargetDb", "truePeakAfterGainDbtp" }) },
            { "norange.wav", range },
        };
        return missing;
    }

    // Figures that are null for every file whatever it holds: the album's own, and the precise peak
    // that was not asked for.
    const std::set<juce::String> neverForFiles { "folder", "files", "filesMeasured", "preciseTruePeakDbtp",
                                                 "channelPreciseTruePeaksDbtp" };
    // What a file that could not be read still says about itself.
    const std::set<juce::String> identity { "kind", "path", "fileName", "measured", "errorText", "target", "threshold", "verdict" };

    // Recurses into arrays so per-channel lists are checked item by item; any number at or below
    // -190 fails, which catches the -200 marker while a real level such as -20 passes, and
    // strings, booleans and null are skipped.
    void expectNoMarker (const juce::var& value, const juce::String& where)
    {
        if (value.isArray())
            for (auto& item : *value.getArray())
                expectNoMarker (item, where);
        else if (value.isDouble() || value.isInt() || value.isInt64())
        {
            EXPECT_GT ((double) value, -190.0) << where;
        }
    }

    // Checks only the keys the object has: for broken.wav a key is null exactly when it is outside
    // `identity`; for any other file the keys in neverForFiles must be null, and the rest are null
    // exactly when expectedMissing lists them for that file.
    void checkObject (const juce::var& object, const juce::String& form)
    {
        const auto name = object["fileName"].toString();
        SCOPED_TRACE ((form + " " + name).toStdString());
        auto* properties = object.getDynamicObject();
        // ASSERT returns from this void function, so a value that is not an object skips the
        // property loop.
        ASSERT_NE (properties, nullptr);
        for (auto& p : properties->getProperties())
        {
            const auto key = p.name.toString();
            // JSON null parses to a void var, so isVoid is how null is detected.
            const bool isNull = p.value.isVoid();
            expectNoMarker (p.value, key);
            if (name == "broken.wav")
                EXPECT_EQ (isNull, identity.count (key) == 0) << key;
            else if (neverForFiles.count (key) > 0)
                EXPECT_TRUE (isNull) << key;
            else
                EXPECT_EQ (isNull, expectedMissing().at (name).count (key) > 0) << key;
        }
    }
}

TEST_F (MissingFigures, NullInJsonAndJsonLinesEmptyInCsv)
{
    // Exit status 1 is expected because of broken.wav.
    const auto json = measurerrun::run (*folder, juce::String ("--json --target -14 ") + inputs);
    EXPECT_EQ (json.status, 1) << json.err;   // the broken file
    const auto array = juce::JSON::parse (json.out);
    // Four objects, one per input, so no album object is written without --album.
    ASSERT_EQ (array.size(), 4) << json.out;
    for (auto& object : *array.getArray())
        checkObject (object, "JSON");
    // A search of the raw text, which also finds -200 inside strings or in the figures that
    // checkObject skips.
    EXPECT_FALSE (json.out.contains ("-200"));

    const auto lines = measurerrun::run (*folder, juce::String ("--jsonl ") + inputs);
    // trim drops the final newline so fromLines yields no empty fifth line.
    auto texts = juce::StringArray::fromLines (lines.out.trim());
    ASSERT_EQ (texts.size(), 4) << lines.out;
    for (auto& line : texts)
        checkObject (juce::JSON::parse (line), "JSON Lines");

    // CSV: the same objects, a field empty exactly where JSON has null.
    const auto csv = measurerrun::run (*folder, juce::String ("--csv ") + inputs);
    auto rows = juce::StringArray::fromLines (csv.out.trim());
    // One header row plus one row per input.
    ASSERT_EQ (rows.size(), 5) << csv.out;
    // The header is split without a quote character, while data rows honour double quotes so that
    // a quoted field may hold commas.
    const auto header = juce::StringArray::fromTokens (rows[0], ",", "");
    for (int i = 0; i < 4; ++i)
    {
        // Only whether a cell is empty is compared with the JSON object, not its value, so the
        // differing --target arguments of the two runs do not matter.
        const auto& object = array[i];
        const auto cells = juce::StringArray::fromTokens (rows[i + 1], ",", "\"");
        ASSERT_EQ (cells.size(), header.size()) << rows[i + 1];
        for (int c = 0; c < header.size(); ++c)
        {
            const auto value = object[juce::Identifier (header[c])];
            // A cell is empty exactly when JSON holds null or an empty string, e.g. broken.wav's
            // null integratedLufs and a readable file's empty errorText both give empty cells.
            EXPECT_EQ (cells[c].isEmpty(), value.isVoid() || (value.isString() && value.toString().isEmpty()))
                << object["fileName"].toString() << " " << header[c] << " '" << cells[c] << "'";
        }
        EXPECT_FALSE (rows[i + 1].contains ("-200")) << rows[i + 1];
    }

    // The table keeps its dashes.
    const auto table = measurerrun::run (*folder, juce::String ("silent.wav"));
    // Index 1 is the line after the heading, which is silent.wav's row.
    const auto row = juce::StringArray::fromLines (table.out)[1];
    // startsWith leaves the rest of the row unchecked.
    EXPECT_TRUE (row.trim().startsWith ("-     -        -      -     0      -      -     -")) << table.out;
}

// --skip-done must accept done-results lines with either the -200 marker or null for a missing
// figure.
TEST_F (MissingFigures, ResultsOfTheEarlierFormStillResume)
{
    // A line as versions before null wrote it: -200 for the missing levels.
    folder->getFile ("earlier.jsonl").replaceWithText (
        "{\"kind\":\"file\",\"path\":\"silent.wav\",\"fileName\":\"silent.wav\",\"measured\":true,\"errorText\":\"\","
        "\"sampleRate\":48000,\"channelsMeasured\":2,\"isMono\":false,\"lengthInSamples\":96000,\"durationSeconds\":2,"
        "\"integratedLufs\":-200,\"loudnessRangeLu\":0,\"hasLoudnessRange\":false,\"rangeLowLufs\":-200,"
        "\"rangeHighLufs\":-200,\"truePeakDbtp\":-200,\"samplePeakMaxDbfs\":-200,\"maxMomentaryLufs\":-200,"
        "\"peakToLoudnessLu\":null,\"target\":-14,\"threshold\":-0.3,\"verdict\":\"PASS\"}\n");
    // earlier.jsonl has a line only for silent.wav, so norange.wav is the one file left to
    // measure.
    const auto resumed = measurerrun::run (*folder, "--jsonl --skip-done earlier.jsonl silent.wav norange.wav");
    // Status 0, as there is no unreadable input in this run.
    EXPECT_EQ (resumed.status, 0) << resumed.err;
    EXPECT_TRUE (resumed.err.contains ("1 of 2 files already measured")) << resumed.err;
    const auto lines = juce::StringArray::fromLines (resumed.out.trim());
    // A skipped file writes nothing, so the only line is the one for norange.wav.
    ASSERT_EQ (lines.size(), 1) << resumed.out;
    EXPECT_EQ (juce::JSON::parse (lines[0])["fileName"].toString(), "norange.wav");

    // And this version's own lines, nulls and all, resume a run just the same.
    folder->getFile ("now.jsonl").replaceWithText (measurerrun::run (*folder, "--jsonl silent.wav brief.wav").out);
    const auto again = measurerrun::run (*folder, "--jsonl --skip-done now.jsonl silent.wav brief.wav norange.wav");
    // silent.wav and brief.wav, written with nulls, count as done, so only norange.wav is
    // measured.
    EXPECT_TRUE (again.err.contains ("2 of 3 files already measured")) << again.err;
}
