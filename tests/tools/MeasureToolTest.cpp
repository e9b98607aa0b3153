// tonnika-measure as scripts use it: a separate process, its output and its exit status.

#include "build/BuildInfo.h"
#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterRules.h"
#include "measure/NumberText.h"
#include "support/MeasurerRun.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    using measurerrun::ToolRun;

    // Shared fixture: one temp folder lives for the whole suite, so every test reads the same
    // tone.wav and may add files beside it. The tests that write junk.wav all write the same text,
    // so it does not matter which of them runs first.
    class MeasureTool : public ::testing::Test
    {
    protected:
        // Runs once, before the suite's first test. tone.wav is 3 s of a 1 kHz stereo tone at 48
        // kHz and 24 bits: 1 s at -0.2 dB, then 2 s at -18 dB. Later tests rely on this shape: the
        // loud first second sets the true peak, and the quiet rest holds the loudness down.
        static void SetUpTestSuite()
        {
            temp = new testaudio::TempFolder();
            testaudio::Channels ch (2);
            testaudio::appendSine (ch, 48000, 1.0, 1000.0, testaudio::dbToGain (-0.2));
            testaudio::appendSine (ch, 48000, 2.0, 1000.0, testaudio::dbToGain (-18.0));
            testaudio::writeWav (temp->getFile ("tone.wav"), ch, 48000, 24);

            // The other formats as other programs write them.
            const auto wav = "'" + temp->getFile ("tone.wav").getFullPathName() + "' ";
            // Turns a name in the temp folder into a single-quoted full path, so the command line
            // given to testaudio::run keeps each path as one word.
            const auto at = [] (const char* name) { return "'" + temp->getFile (name).getFullPathName() + "'"; };
            // The && chain stops at the first converter that fails and leaves the rest unwritten.
            // haveConverters is then false, and only the all-formats test skips, since no other
            // test reads these four files.
            haveConverters = testaudio::run ("sox " + wav + at ("tone.aiff")) == 0
                             && testaudio::run ("sox " + wav + at ("tone.flac")) == 0
                             && testaudio::run ("ffmpeg -nostdin -loglevel error -y -i " + wav + "-c:a libvorbis " + at ("tone.ogg")) == 0
                             && testaudio::run ("ffmpeg -nostdin -loglevel error -y -i " + wav + "-c:a libmp3lame " + at ("tone.mp3")) == 0;
        }

        // Pairs with SetUpTestSuite: the folder object is held through the raw static pointer and
        // deleted once, after the last test.
        static void TearDownTestSuite() { delete temp; }

        // Runs the measurer in the test folder with the given (already quoted) arguments.
        static ToolRun measurer (const juce::String& arguments) { return measurerrun::run (*temp, arguments); }

        // Parses the measurer's stdout as JSON. The array check is EXPECT rather than ASSERT, so a
        // failure is recorded together with the raw output, the parsed value is still returned,
        // and the calling test goes on to its later checks.
        static juce::var json (const ToolRun& r)
        {
            auto parsed = juce::JSON::parse (r.out);
            EXPECT_TRUE (parsed.isArray()) << r.out;
            return parsed;
        }

        // Created in SetUpTestSuite and deleted in TearDownTestSuite; being inline static, it
        // needs no definition outside the class.
        static inline testaudio::TempFolder* temp = nullptr;
        // True only when sox and ffmpeg wrote all four converted copies of tone.wav.
        static inline bool haveConverters = false;
    };
}

// Five formats of one tone are measured in a single run with three jobs. The JSON array must still
// come back in argument order, with every scalar field present in each object.
TEST_F (MeasureTool, JsonForEveryFormatInArgumentOrder)
{
    if (! haveConverters)
        GTEST_SKIP() << "sox or ffmpeg is missing";

    const juce::StringArray names { "tone.wav", "tone.aiff", "tone.flac", "tone.ogg", "tone.mp3" };
    const auto r = measurer ("--json --jobs 3 " + names.joinIntoString (" "));
    EXPECT_EQ (r.status, 0) << r.err;
    const auto results = json (r);
    // ASSERT here, because the loop below indexes results by each name's position.
    ASSERT_EQ (results.size(), names.size());

    // Fields every file object must carry, whatever its format; the histories are left out here
    // and checked below to be absent without --histories.
    const char* scalarFields[] = { "kind", "path", "fileName", "sampleRate", "channelsMeasured", "lengthInSamples",
                                   "durationSeconds", "measured", "errorText", "isMono", "integratedLufs",
                                   "loudnessRangeLu", "hasLoudnessRange", "rangeLowLufs", "rangeHighLufs",
                                   "truePeakLeftDbtp", "truePeakRightDbtp", "samplePeakMaxDbfs", "monoLossLu",
                                   "negativeCorrelationSeconds", "sideToMidRatio", "imageDensityMax",
                                   "maxMomentaryLufs", "maxShortTermLufs", "peakToLoudnessLu", "truePeakOverCount",
                                   "target", "threshold", "verdict" };
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& object = results[i];
        for (auto field : scalarFields)
            EXPECT_TRUE (object.hasProperty (field)) << field;
        EXPECT_EQ (object["path"].toString(), names[i]);
        EXPECT_TRUE ((bool) object["measured"]) << names[i] << ": " << object["errorText"].toString();
        // The lossless formats hold the same samples; the lossy codecs change the levels a little.
        const auto tolerance = i < 3 ? 1e-4 : 1.0;
        // Each object is compared with tone.wav's (index 0). The first three names are wav, aiff
        // and flac and must agree within 1e-4, while ogg and mp3 get 1 LU or dB.
        EXPECT_NEAR ((double) object["integratedLufs"], (double) results[0]["integratedLufs"], tolerance) << names[i];
        EXPECT_NEAR ((double) object["truePeakLeftDbtp"], (double) results[0]["truePeakLeftDbtp"], tolerance) << names[i];
        EXPECT_FALSE (object.hasProperty ("momentaryHistory"));
    }

    // Full precision: the figures are the driver's own, not rounded for display. Its levels are
    // single precision, and read back as such exactly.
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // Measures tone.wav in-process with -0.3 as the threshold, the same figure the measurer
    // reports as its threshold when none is given (see HelpVersionAndPresets).
    const auto direct = measureFile (temp->getFile ("tone.wav").getFullPathName(), formats, -0.3, {});
    EXPECT_EQ ((float) (double) results[0]["integratedLufs"], (float) direct.integratedLufs);
    EXPECT_EQ ((float) (double) results[0]["truePeakLeftDbtp"], (float) direct.truePeakLeftDbtp);
    // The duration is compared as a full double and the image density as a whole number, with no
    // narrowing to float.
    EXPECT_EQ ((double) results[0]["durationSeconds"], direct.durationSeconds);
    EXPECT_EQ ((juce::int64) results[0]["imageDensityMax"], (juce::int64) direct.imageDensityMax);
}

// With --histories each object gains seven history arrays. --threshold -0.3 sits just below the
// loud section's -0.2 dB, so exactly one true-peak over is expected.
TEST_F (MeasureTool, HistoriesAndThreshold)
{
    const auto r = measurer ("--histories --threshold -0.3 tone.wav");
    EXPECT_EQ (r.status, 0) << r.err;
    // Each history has 30 entries for the 3 s file, one per 100 ms, so indices 0 to 9 cover the
    // loud first second and 10 to 29 the quiet rest.
    const auto object = json (r)[0];
    for (auto history : { "momentaryHistory", "shortTermHistory", "correlationHistory", "samplePeakLeftHistory",
                          "samplePeakRightHistory", "truePeakLeftHistory", "truePeakRightHistory" })
        EXPECT_EQ (object[history].size(), 30) << history;

    // Each channel's largest true peak so far, block by block: the loud first second's, kept through
    // the quiet rest; the last is the channel's true peak.
    for (auto [history, whole] : { std::pair { "truePeakLeftHistory", "truePeakLeftDbtp" }, { "truePeakRightHistory", "truePeakRightDbtp" } })
    {
        const auto& values = *object[history].getArray();
        for (int i = 1; i < values.size(); ++i)
            EXPECT_GE ((double) values[i], (double) values[i - 1]) << history << " " << i;
        EXPECT_EQ ((double) values.getLast(), (double) object[whole]) << history;
        // values[5] lies inside the loud second, so the running maximum already reads the tone's
        // -0.2 dB peak.
        EXPECT_NEAR ((double) values[5], -0.2, 0.05) << history;
        // values[9] ends the loud second and values[25] lies deep in the quiet part. Their being
        // equal shows that the -18 dB blocks never change the held maximum.
        EXPECT_EQ ((double) values[25], (double) values[9]) << history;
    }
    // One over: its first value is expected to be 0.0 and its second near -0.2, matching a loud
    // section that starts at the beginning of the file at -0.2 dB.
    ASSERT_EQ (object["truePeakOvers"].size(), 1);
    EXPECT_EQ ((double) object["truePeakOvers"][0][0], 0.0);
    EXPECT_NEAR ((double) object["truePeakOvers"][0][1], -0.2, 0.02);

    // With the threshold at 0, nothing in the file exceeds it, so the overs array is empty; this
    // also exercises the '=' form of the option.
    const auto quiet = measurer ("--histories --threshold=0 tone.wav");
    EXPECT_EQ (json (quiet)[0]["truePeakOvers"].size(), 0);
}

// Tests the plain table (no --json) for a path with a space and non-ASCII letters inside a
// subfolder, then how unreadable and missing files are reported, in the table and in JSON.
TEST_F (MeasureTool, TableAndFailures)
{
    // Text saved under a .wav name: the extension alone does not make it readable, so this file
    // draws the 'format may not be supported' message.
    temp->getFile ("junk.wav").replaceWithText ("this is not audio");
    const auto name = juce::String::fromUTF8 ("sub dir/ünï cödé.wav");
    temp->getFile ("sub dir").createDirectory();
    ASSERT_TRUE (temp->getFile ("tone.wav").copyFileTo (temp->getFile (name)));

    // The name contains a space, so it is single-quoted to reach the measurer as one argument.
    const auto ok = measurer ("'" + name + "' tone.wav");
    EXPECT_EQ (ok.status, 0) << ok.err;
    EXPECT_TRUE (ok.out.contains (name)) << ok.out;
    EXPECT_TRUE (ok.out.contains ("Integrated"));
    EXPECT_TRUE (ok.err.isEmpty()) << ok.err;   // no progress line when stderr is not a terminal
    // The first non-blank line of the table is its header, which names the File column.
    EXPECT_EQ (ok.out.trim().upToFirstOccurrenceOf ("\n", false, false).contains ("File"), true);

    // Two failing files after a good one: tone.wav is still measured, but the run exits 1. The
    // missing file gets the shorter message, without the hint about the format.
    const auto failed = measurer ("tone.wav junk.wav missing.flac");
    EXPECT_EQ (failed.status, 1);
    EXPECT_TRUE (failed.out.contains ("junk.wav: Could not read this file. The format may not be supported."));
    EXPECT_TRUE (failed.out.contains ("missing.flac: Could not read this file."));

    // In JSON a failed file keeps its place in the array, with measured false, the error text and
    // a void integratedLufs; the good file after it is still measured.
    const auto failedJson = measurer ("--json junk.wav tone.wav");
    EXPECT_EQ (failedJson.status, 1);
    const auto results = json (failedJson);
    ASSERT_EQ (results.size(), 2);
    EXPECT_FALSE ((bool) results[0]["measured"]);
    EXPECT_EQ (results[0]["errorText"].toString(), "Could not read this file. The format may not be supported.");
    EXPECT_TRUE (results[0]["integratedLufs"].isVoid());
    EXPECT_TRUE ((bool) results[1]["measured"]);
}

// Each bad command line must exit 2 and print nothing on stdout. Its stderr must start with the
// program name, a colon and the reason, and carry the usage text on a later line.
TEST_F (MeasureTool, UsageErrors)
{
    // Covers both ways of giving a value, as a separate word ('--threshold abc') or after '='
    // ('--target=-14x'). Also covered: a value missing at the end of the line, zero or non-numeric
    // job counts, clashing output formats, a flag given a value, and a second --files-from.
    const std::pair<const char*, const char*> cases[] = {
        { "", "no files or folders" },
        { "--json", "no files or folders" },
        { "--bogus tone.wav", "unknown option '--bogus'" },
        { "--threshold abc tone.wav", "--threshold needs a number, not 'abc'" },
        { "--threshold", "--threshold needs a value" },
        { "--target=-14x tone.wav", "--target needs a number" },
        { "--jobs 0 tone.wav", "--jobs needs a whole number" },
        { "--jobs two tone.wav", "--jobs needs a whole number" },
        { "--json --csv tone.wav", "choose one of --json and --csv" },
        { "--csv --histories tone.wav", "--histories are written in JSON only" },
        { "--preset loud tone.wav", "no preset named 'loud'" },
        { "--preset", "--preset needs a name" },
        { "--check=yes tone.wav", "--check takes no value" },
        { "--jsonl --json tone.wav", "choose one of --jsonl and --json" },
        { "--csv --jsonl tone.wav", "choose one of --jsonl and --csv" },
        { "-0 tone.wav", "-0 goes with --files-from" },
        { "--files-from", "--files-from needs a file" },
        { "--files-from a.txt --files-from b.txt", "--files-from can be given once" },
        { "--skip-done", "--skip-done needs an earlier run's JSON Lines file" },
        { "--album --skip-done done.jsonl tone.wav", "--album cannot be resumed with --skip-done" },
        { "--channels some tone.wav", "--channels needs 'all' or 'first-two'" },
        { "--true-peak fast tone.wav", "--true-peak needs 'standard' or 'precise'" },
        { "--true-peak", "--true-peak needs 'standard' or 'precise'" },
        { "--dual-mono=yes tone.wav", "--dual-mono takes no value" },
    };
    for (auto [arguments, reason] : cases)
    {
        const auto r = measurer (arguments);
        EXPECT_EQ (r.status, 2) << arguments;
        EXPECT_TRUE (r.err.startsWith ("tonnika-measure: " + juce::String (reason))) << arguments << ": " << r.err;
        EXPECT_TRUE (r.err.contains ("\nusage: tonnika-measure")) << arguments;
        EXPECT_TRUE (r.out.isEmpty()) << arguments;
    }
    // "--" ends the options, so a file may start with a dash.
    ASSERT_TRUE (temp->getFile ("tone.wav").copyFileTo (temp->getFile ("-dash.wav")));
    // Without '--', '-dash.wav' would be read as an option; after '--' the copy of tone.wav is
    // measured and the run exits 0.
    EXPECT_EQ (measurer ("-- -dash.wav").status, 0);
}

// TableAndFailures sees no progress line when stderr is piped. This test gives the measurer a
// pseudo-terminal to see the line appear.
TEST_F (MeasureTool, ProgressLineOnATerminal)
{
    if (testaudio::run ("command -v script >/dev/null") != 0)
        GTEST_SKIP() << "script(1) is missing: no terminal to run in";

    // script(1) runs the measurer with a terminal for both streams and copies what it shows.
    const auto shown = temp->getFile ("terminal.txt");
    // TONNIKA_BINARY_DIR is a string literal pasted between the quoted pieces to form the binary's
    // full path. script writes its typescript to /dev/null, while its stdout, carrying what the
    // terminal showed, goes to terminal.txt; -e passes on the measurer's exit status.
    const auto status = testaudio::run ("cd '" + temp->get().getFullPathName() + "' && script -qec \"'" TONNIKA_BINARY_DIR
                                        "/tonnika-measure' tone.wav\" /dev/null >'" + shown.getFullPathName() + "'");
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (shown.loadFileAsString().contains ("Measuring 1 file")) << shown.loadFileAsString();
}

// --help, --version and --preset list each exit 0 and write to stdout.
TEST_F (MeasureTool, HelpVersionAndPresets)
{
    const auto help = measurer ("--help");
    EXPECT_EQ (help.status, 0);
    for (auto option : { "--json", "--csv", "--histories", "--album", "--preset NAME", "--preset list", "--target LUFS",
                         "--threshold DBTP", "--check", "--jobs N", "--help", "--version", "--  ", "FOLDER",
                         "--jsonl", "--files-from LIST", "-0 ", "--skip-done RESULTS",
                         "--channels all", "--channels first-two", "--dual-mono", "--true-peak precise",
                         "Correlation, mono loss and the stereo image are always those of the first two channels." })
        EXPECT_TRUE (help.out.contains (option)) << option;
    // Exit statuses 0 to 4 must each appear, padded with two spaces on either side, in the part of
    // the help after 'Exit status'.
    for (auto status : { "  0  ", "  1  ", "  2  ", "  3  ", "  4  " })
        EXPECT_TRUE (help.out.fromFirstOccurrenceOf ("Exit status", false, false).contains (status)) << status;
    // No line of the help may be longer than 100 characters.
    for (auto line : juce::StringArray::fromLines (help.out))
        EXPECT_LE (line.length(), 100) << line;

    const auto version = measurer ("--version");
    EXPECT_EQ (version.status, 0);
    // TONNIKA_VERSION is pasted into the literal, so the whole output must be exactly one line:
    // the program name, a space, the build version.
    EXPECT_EQ (version.out, "tonnika-measure " TONNIKA_VERSION "\n");

    // Each preset row shows the name padded to a column, then the target in LUFS and the threshold
    // in dBTP, each with one decimal.
    const auto presets = measurer ("--preset list");
    EXPECT_EQ (presets.status, 0);
    for (auto line : { "streaming   -14.0 LUFS  -1.0 dBTP", "apple       -16.0 LUFS  -1.0 dBTP",
                       "ebu-r128    -23.0 LUFS  -1.0 dBTP", "atsc-a85    -24.0 LUFS  -2.0 dBTP" })
        EXPECT_TRUE (presets.out.contains (line)) << line;

    // A preset sets both figures; an explicit option wins over it, in any order.
    const auto ebu = json (measurer ("--json --preset ebu-r128 tone.wav"))[0];
    EXPECT_EQ ((double) ebu["target"], -23.0);
    EXPECT_EQ ((double) ebu["threshold"], -1.0);
    // --threshold comes before the preset yet still overrides the preset's -2.0, while the target
    // comes from the preset; the preset name also matches in upper case.
    const auto mixed = json (measurer ("--json --threshold -0.5 --preset ATSC-A85 tone.wav"))[0];
    EXPECT_EQ ((double) mixed["target"], -24.0);
    EXPECT_EQ ((double) mixed["threshold"], -0.5);
    // With no preset and no options, the defaults are -14 LUFS and -0.3 dBTP.
    const auto plain = json (measurer ("--json tone.wav"))[0];
    EXPECT_EQ ((double) plain["target"], -14.0);
    EXPECT_EQ ((double) plain["threshold"], -0.3);

    // A threshold outside -6 ... 0 is kept within it, as the window keeps it.
    EXPECT_EQ ((double) json (measurer ("--json --threshold -9 tone.wav"))[0]["threshold"], -6.0);
    // Above, -9 is raised to -6; here 2 is lowered to 0.
    EXPECT_EQ ((double) json (measurer ("--json --threshold=2 tone.wav"))[0]["threshold"], 0.0);
}

// With --check the verdict decides the exit status: 0 for PASS, 3 for CHECK. The cases sit exactly
// on, and just past, the ±1.0 LU loudness tolerance and the true-peak threshold, so the figures
// have to reach the measurer unrounded.
TEST_F (MeasureTool, DeliveryCheckAtItsBoundariesAndExitStatus)
{
    // The file's own figures, as the measurer wrote them: single precision, read back exactly.
    const auto figures = json (measurer ("--json tone.wav"))[0];
    // Narrowed to float, so the cases are built from the values the measurer itself computed.
    const auto integrated = (float) (double) figures["integratedLufs"];
    const auto peak = (float) (double) figures["truePeakDbtp"];
    // numbertext::shortest writes a double as text for the command line; the boundary cases rely
    // on that text reading back as the same number.
    const auto exact = [] (double v) { return juce::String (numbertext::shortest (v)); };
    const auto run = [&] (const juce::String& options, double target, double threshold) {
        return measurer (options + " --target " + exact (target) + " --threshold " + exact (threshold) + " tone.wav");
    };

    struct Case { const char* what; double target, threshold; const char* verdict; };
    // Worked example: if integrated were -20.0, a target of -19.0 leaves the file exactly 1.0 LU
    // under and passes, while -18.95 leaves 1.05 LU and gives CHECK. For the peak, a threshold
    // equal to it passes, and one 0.01 below it gives CHECK.
    const Case cases[] = {
        { "exactly 1.0 LU under the target", (double) integrated + 1.0, peak, "PASS" },
        { "exactly 1.0 LU over the target", (double) integrated - 1.0, peak, "PASS" },
        { "1.05 LU under the target", (double) integrated + 1.05, peak, "CHECK" },
        { "1.05 LU over the target", (double) integrated - 1.05, peak, "CHECK" },
        { "true peak at the threshold", integrated, peak, "PASS" },
        { "true peak 0.01 above the threshold", integrated, (double) peak - 0.01, "CHECK" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto checked = run ("--check", c.target, c.threshold);
        EXPECT_EQ (checked.status, juce::String (c.verdict) == "PASS" ? 0 : 3) << checked.err;
        // Skips the header line; the data row must show the verdict, two spaces, then the file
        // name.
        const auto row = checked.out.fromFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (row.contains (" " + juce::String (c.verdict) + "  tone.wav")) << checked.out;

        // Without --check the verdict is given but the status stays 0.
        const auto unchecked = run ("--json", c.target, c.threshold);
        EXPECT_EQ (unchecked.status, 0);
        EXPECT_EQ (json (unchecked)[0]["verdict"].toString(), juce::String (c.verdict));
    }

    // A file that could not be measured outweighs a CHECK; without a verdict column the table stays as it was.
    temp->getFile ("junk.wav").replaceWithText ("this is not audio");
    // A target 2 LU above the file's loudness gives CHECK (status 3). Adding junk.wav turns the
    // status to 1, so an unreadable file ranks above a failed check.
    EXPECT_EQ (measurer ("--check --target " + exact (integrated + 2.0) + " tone.wav junk.wav").status, 1);
    EXPECT_EQ (measurer ("--check --target " + exact (integrated + 2.0) + " tone.wav").status, 3);
    EXPECT_FALSE (measurer ("tone.wav").out.contains ("Verdict"));
    // A preset alone is enough to bring in the Verdict column.
    EXPECT_TRUE (measurer ("--preset streaming tone.wav").out.contains ("Verdict"));
}

// The expected list encodes the walking rules: '2 two' before '10 ten' (numbers by value), and
// 'b/1.wav' before 'Upper.WAV' (letters regardless of case). Dot-files and dot-folders, non-audio
// files and folders reached again through links are left out, and files in a folder come before
// later arguments.
TEST_F (MeasureTool, FoldersAreWalkedInOrderWithoutLoops)
{
    testaudio::Channels ch (2);
    // A short, quiet 0.15 s tone at 8 kHz: enough to measure, and cheap to write six times.
    testaudio::appendSine (ch, 8000, 0.15, 440.0, 0.1);
    const auto album = temp->getFile ("album");
    album.deleteRecursively();
    for (auto name : { "2 two.wav", "10 ten.wav", "b/1.wav", "Upper.WAV", ".hidden.wav", ".git/x.wav" })
    {
        // Creates the parent folder for names that have a folder part (b/ and .git/).
        album.getChildFile (name).getParentDirectory().createDirectory();
        ASSERT_TRUE (testaudio::writeWav (album.getChildFile (name), ch, 8000, 16));
    }
    album.getChildFile ("notes.txt").replaceWithText ("not audio");
    album.getChildFile ("empty").createDirectory();
    // createSymbolicLink makes its argument a link to the File it is called on. Here b/up points
    // back at album, so following it would recurse forever.
    ASSERT_TRUE (album.createSymbolicLink (album.getChildFile ("b/up"), true));                // a loop
    // c-link points at b, so b/1.wav can be reached two ways yet must be listed only once.
    ASSERT_TRUE (album.getChildFile ("b").createSymbolicLink (album.getChildFile ("c-link"), true)); // a second way in

    const juce::StringArray expected { "album/2 two.wav", "album/10 ten.wav", "album/b/1.wav", "album/Upper.WAV", "tone.wav" };
    // With or without a trailing slash, the reported paths are the same, written as album/<name>.
    for (auto arguments : { "album tone.wav", "album/ tone.wav" })
    {
        const auto r = measurer (juce::String ("--json ") + arguments);
        EXPECT_EQ (r.status, 0) << r.err;
        const auto results = json (r);
        juce::StringArray paths;
        for (int i = 0; i < results.size(); ++i)
            paths.add (results[i]["path"].toString());
        EXPECT_EQ (paths, expected) << arguments;
    }

    // A folder without audio is reported, and counts as a file not measured.
    const auto empty = measurer ("album/empty tone.wav");
    // album/empty yields no files and counts as unmeasured, so the run exits 1 even though
    // tone.wav measures; the message goes to stderr.
    EXPECT_EQ (empty.status, 1);
    EXPECT_TRUE (empty.err.contains ("no audio files in album/empty")) << empty.err;
}

// Measures the same files as JSON and as CSV, then lets Python's json and csv modules check that
// every field agrees.
TEST_F (MeasureTool, CsvAndJsonCarryTheSameValues)
{
    if (testaudio::run ("command -v python3 >/dev/null") != 0)
        GTEST_SKIP() << "python3 is missing";

    testaudio::Channels silence (1);
    testaudio::appendSilence (silence, 44100, 0.5);
    ASSERT_TRUE (testaudio::writeWav (temp->getFile ("silence.wav"), silence, 44100, 16));
    // A name with a comma and double quotes exercises CSV quoting; it is single-quoted on the
    // command line below.
    ASSERT_TRUE (temp->getFile ("tone.wav").copyFileTo (temp->getFile ("odd, \"name\".wav")));
    temp->getFile ("junk.wav").replaceWithText ("this is not audio");
    // Four files: the tone, its odd-named copy, half a second of mono silence (which has no
    // integrated loudness) and an unreadable file.
    const auto files = juce::String ("tone.wav 'odd, \"name\".wav' silence.wav junk.wav");

    const auto asJson = measurer ("--json --album --preset apple " + files);
    const auto asCsv = measurer ("--csv --album --preset apple " + files);
    // junk.wav cannot be read, so both runs exit 1 yet still write their full output.
    EXPECT_EQ (asJson.status, 1);
    EXPECT_EQ (asCsv.status, 1);
    // The script expects JSON keys in the same order as the CSV columns and null as an empty cell.
    // It also expects booleans as true or false, lists as space-separated items with 'null' for
    // missing ones, and five entries: the four files, then an album row counting 4 files, 3 of
    // them measured.
    temp->getFile ("out.json").replaceWithText (asJson.out);
    temp->getFile ("out.csv").replaceWithText (asCsv.out);

    // The standard parsers read both; every field holds the same value in each.
    temp->getFile ("compare.py").replaceWithText (R"(
import csv, json, sys
objects = json.load(open('out.json'))
rows = list(csv.DictReader(open('out.csv', newline='')))
assert len(objects) == len(rows) == 5, (len(objects), len(rows))
for o, row in zip(objects, rows):
    assert list(o.keys()) == list(row.keys()), (list(o.keys()), list(row.keys()))
    for key, value in o.items():
        text = row[key]
        if value is None:
            assert text == '', (key, text)
        elif isinstance(value, bool):
            assert text == ('true' if value else 'false'), (key, text)
        elif isinstance(value, list):
            items = text.split(' ') if text else []
            assert len(items) == len(value), (key, text, value)
            for item, v in zip(items, value):
                if v is None:
                    assert item == 'null', (key, text, value)
                else:
                    assert float(item) == v if isinstance(v, (int, float)) else item == v, (key, text, value)
        elif isinstance(value, (int, float)):
            assert float(text) == value, (key, text, value)
        else:
            assert text == value, (key, text, value)
kinds = [o['kind'] for o in objects]
assert kinds == ['file'] * 4 + ['album'], kinds
assert objects[1]['path'] == 'odd, "name".wav'
assert objects[2]['integratedLufs'] is None and objects[2]['peakToLoudnessLu'] is None
assert objects[3]['verdict'] == 'FAILED' and objects[4]['files'] == 4 and objects[4]['filesMeasured'] == 3
print('same')
)");
    // The script runs in the temp folder, so its relative names find out.json and out.csv. Its
    // stdout and stderr go to compared.txt, which is shown together with the CSV if it fails.
    const auto compared = temp->getFile ("compared.txt");
    const auto status = testaudio::run ("cd '" + temp->get().getFullPathName() + "' && python3 compare.py >'"
                                        + compared.getFullPathName() + "' 2>&1");
    EXPECT_EQ (status, 0) << compared.loadFileAsString() << "\n" << asCsv.out;
}

// --album over two files must give the loudness, range and duration that the measurer reports for
// one file made by joining them with sox. This is checked with both files at one rate, and again
// with the second file at 44.1 kHz.
TEST_F (MeasureTool, AlbumMatchesTheFilesJoinedBySox)
{
    if (testaudio::run ("command -v sox >/dev/null") != 0)
        GTEST_SKIP() << "sox is missing";

    // Noise smoothed the way programme material falls off at the top: white noise up to the Nyquist
    // frequency would lose its top in the resampler, a change of loudness that joining has no part in.
    const auto write = [] (const char* name, double rate, std::initializer_list<std::pair<double, double>> passages, int seed) {
        testaudio::Channels ch (2);
        for (auto [seconds, db] : passages)
            testaudio::appendNoise (ch, rate, seconds, testaudio::dbToGain (db), seed++);
        for (auto& channel : ch)
            for (int pass = 0; pass < 3; ++pass)
            {
                // Three passes of a one-pole low-pass, y += 0.3 (x - y), each starting from zero.
                // For a steady input of 1, the first output is 0.3 and the second 0.51.
                float smoothed = 0.0f;
                for (auto& sample : channel)
                    sample = smoothed += 0.3f * (sample - smoothed);
            }
        ASSERT_TRUE (testaudio::writeWav (temp->getFile (name), ch, rate, 24));
    };
    // Over a minute each: a shorter stretch has no loudness range to compare.
    write ("first.wav", 48000, { { 35.0, -16.0 }, { 34.37, -29.0 } }, 1);
    write ("second.wav", 48000, { { 33.0, -22.0 }, { 36.21, -12.0 } }, 7);
    write ("second44.wav", 44100, { { 33.0, -22.0 }, { 36.21, -12.0 } }, 7);

    // sox joins files of one rate only: joining means resampling to one rate first.
    const auto in = "cd '" + temp->get().getFullPathName() + "' && ";
    ASSERT_EQ (testaudio::run (in + "sox first.wav second.wav joined.wav"), 0);
    // second44.wav is resampled to 48 kHz before joining, so joined-rates.wav is the reference for
    // an album whose files differ in rate.
    ASSERT_EQ (testaudio::run (in + "sox second44.wav -r 48000 second48.wav && sox first.wav second48.wav joined-rates.wav"), 0);

    for (auto [parts, whole] : { std::pair ("first.wav second.wav", "joined.wav"),
                                 std::pair ("first.wav second44.wav", "joined-rates.wav") })
    {
        SCOPED_TRACE (parts);
        // Index 2: the album object comes after the two file objects.
        const auto album = json (measurer (juce::String ("--json --album ") + parts))[2];
        const auto joined = json (measurer (juce::String ("--json ") + whole))[0];
        EXPECT_EQ (album["kind"].toString(), "album");
        // Tolerances: 0.05 LU on integrated loudness, 0.2 LU on the range and 1 ms on the
        // duration.
        EXPECT_NEAR ((double) album["integratedLufs"], (double) joined["integratedLufs"], 0.05);
        EXPECT_NEAR ((double) album["loudnessRangeLu"], (double) joined["loudnessRangeLu"], 0.2);
        EXPECT_NEAR ((double) album["durationSeconds"], (double) joined["durationSeconds"], 0.001);
        EXPECT_GT ((double) joined["loudnessRangeLu"], 5.0);   // a range worth comparing
        // Prints the figures to the test log; nothing is asserted on them.
        std::cout << parts << ": integrated " << (double) album["integratedLufs"] << " LUFS, joined "
                  << (double) joined["integratedLufs"] << "; range " << (double) album["loudnessRangeLu"]
                  << " LU, joined " << (double) joined["loudnessRangeLu"] << "\n";

        // The album row in the table and in CSV too.
        EXPECT_TRUE (measurer (juce::String ("--album ") + parts).out.contains ("(album of 2 files)"));
        // In CSV the album is the last row and starts with its kind, 'album'.
        EXPECT_TRUE (measurer (juce::String ("--csv --album ") + parts).out.trim().fromLastOccurrenceOf ("\n", false, false).startsWith ("album,"));
    }
}

// Checks a 5.1 file measured across all six channels, against the first two only, and with the
// precise true peak beside the standard one.
TEST_F (MeasureTool, SurroundDualMonoAndThePreciseTruePeak)
{
    // 5.1 with a quiet tone in L and R, noise in C and the loudest peak in the LFE.
    testaudio::Channels six (6);
    // All six channels start as the -20 dB 1 kHz tone; C and LFE are replaced below.
    testaudio::appendSine (six, 48000, 3.0, 1000.0, testaudio::dbToGain (-20.0));
    testaudio::Channels noise (1), lfe (1);
    testaudio::appendNoise (noise, 48000, 3.0, 0.3, 4);
    testaudio::appendSine (lfe, 48000, 3.0, 60.0, testaudio::dbToGain (-2.0));
    // Index 2 is C and index 3 is LFE in the file's channel order, as channelNames below confirms.
    six[2] = noise[0];
    six[3] = lfe[0];
    ASSERT_TRUE (testaudio::writeWav (temp->getFile ("five-one.wav"), six, 48000));

    // By default, all six channels are measured.
    const auto all = json (measurer ("--json five-one.wav"))[0];
    EXPECT_EQ ((int) all["channelsMeasured"], 6);
    EXPECT_EQ (all["channelLayout"].toString(), "file");
    juce::StringArray names;
    for (auto& n : *all["channelNames"].getArray())
        names.add (n.toString());
    EXPECT_EQ (names.joinIntoString (" "), "L R C LFE Ls Rs");
    // channelWeights[4] belongs to Ls, weighted 1.41.
    EXPECT_EQ ((double) all["channelWeights"][4], 1.41);
    EXPECT_EQ ((double) all["truePeakDbtp"], (double) all["channelTruePeaksDbtp"][3]);   // the LFE's
    // The sample peak is the LFE's -2 dB sine, the loudest of the channels.
    EXPECT_NEAR ((double) all["samplePeakMaxDbfs"], -2.0, 0.01);
    // The precise true-peak fields stay void unless --true-peak precise is given.
    EXPECT_TRUE (all["preciseTruePeakDbtp"].isVoid());
    EXPECT_TRUE (all["channelPreciseTruePeaksDbtp"].isVoid());

    // The window's figures, to the last digit.
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // Measures in-process with threshold -0.3; --channels first-two must match these figures
    // exactly at single precision.
    const auto window = measureFile (temp->getFile ("five-one.wav").getFullPathName(), formats, -0.3, {});
    const auto firstTwo = json (measurer ("--json --channels first-two five-one.wav"))[0];
    EXPECT_EQ ((int) firstTwo["channelsMeasured"], 2);
    EXPECT_EQ ((float) (double) firstTwo["integratedLufs"], (float) window.integratedLufs);
    // The in-process result gives a true peak per side, and the tool's single truePeakDbtp must
    // equal the larger of the two.
    EXPECT_EQ ((float) (double) firstTwo["truePeakDbtp"], (float) std::max (window.truePeakLeftDbtp, window.truePeakRightDbtp));
    EXPECT_EQ ((float) (double) firstTwo["samplePeakMaxDbfs"], (float) window.samplePeakMaxDbfs);
    EXPECT_GT ((double) all["integratedLufs"], (double) firstTwo["integratedLufs"] + 3.0);   // the noise in C counts

    // Dual mono: the mono file's loudness 3.01 dB up, its peak unchanged.
    ASSERT_TRUE (testaudio::writeWav (temp->getFile ("speech.wav"), noise, 48000));
    // noise, the mono noise that went into C, is reused here as a mono file.
    const auto plain = json (measurer ("--json speech.wav"))[0];
    const auto dual = json (measurer ("--json --dual-mono speech.wav"))[0];
    EXPECT_FALSE ((bool) plain["dualMono"]);
    EXPECT_TRUE ((bool) dual["dualMono"]);
    // Counting the one channel twice doubles its power, and 10·log10(2) ≈ 3.0103 dB; this must
    // hold within 0.02.
    EXPECT_NEAR ((double) dual["integratedLufs"] - (double) plain["integratedLufs"], 3.01, 0.02);
    EXPECT_EQ ((double) dual["truePeakDbtp"], (double) plain["truePeakDbtp"]);

    // A tone near half the rate, whose peak the 4x interpolator reads half a dB low: the precise
    // figure beside it, and the verdict by the precise one.
    // Faded in and out: a sine cut off abruptly peaks higher at the cut.
    testaudio::Channels high (2);
    // 20 kHz at 44.1 kHz leaves only 2.205 samples per cycle.
    testaudio::appendSine (high, 44100, 2.0, 20000.0, testaudio::dbToGain (-0.5));
    for (auto& channel : high)
        for (size_t i = 0; i < 4410; ++i)
        {
            // A raised-cosine fade over 4410 samples (0.1 s) at each end: 0 at the outermost
            // sample, 0.5 at i = 2205, and near 1 at i = 4409.
            const auto fade = (float) (0.5 - 0.5 * std::cos (M_PI * (double) i / 4410.0));
            channel[i] *= fade;
            channel[channel.size() - 1 - i] *= fade;
        }
    ASSERT_TRUE (testaudio::writeWav (temp->getFile ("high.wav"), high, 44100));
    // With --true-peak precise, the standard figure stays in truePeakDbtp, and the precise one is
    // added beside it, per channel as well.
    const auto precise = json (measurer ("--json --true-peak precise high.wav"))[0];
    const auto standard = (double) precise["truePeakDbtp"], exact = (double) precise["preciseTruePeakDbtp"];
    EXPECT_NEAR (exact, -0.5, 0.05);
    // Here the standard figure reads at least 0.3 dB below the precise one, and the threshold used
    // below falls into that gap.
    EXPECT_LT (standard, -0.8);
    EXPECT_EQ (precise["channelPreciseTruePeaksDbtp"].size(), 2);
    // Asking for precise does not change the standard figure.
    EXPECT_EQ (standard, (double) json (measurer ("--json high.wav"))[0]["truePeakDbtp"]);

    // The target is set to the file's own loudness, so only the true peak can decide the verdict.
    const auto target = " --target " + numbertext::shortest ((float) (double) precise["integratedLufs"]);
    // -0.7 lies between the two readings: the standard peak (below -0.8) passes, giving 0, while
    // judged by the precise peak (about -0.5) the file fails, giving 3.
    EXPECT_EQ (measurer ("--check --threshold -0.7" + target + " high.wav").status, 0);
    EXPECT_EQ (measurer ("--check --threshold -0.7 --true-peak precise" + target + " high.wav").status, 3);

    const auto table = measurer ("--true-peak precise" + target + " high.wav");
    // A header and one data row. The header shows the PreciseTP column right after TruePeak, and
    // the row holds the precise figure at one decimal, as meterrules::oneDecimal formats it.
    const auto lines = juce::StringArray::fromLines (table.out.trim());
    ASSERT_EQ (lines.size(), 2) << table.out;
    EXPECT_TRUE (lines[0].contains ("TruePeak PreciseTP")) << lines[0];
    EXPECT_TRUE (lines[1].contains (meterrules::oneDecimal (exact))) << lines[1];
    EXPECT_FALSE (measurer (target + " high.wav").out.contains ("PreciseTP"));
}

// Seconds spent in opposite phase are counted in whole 100 ms blocks and converted once: 3.1 s
// prints as 3.1 in every form, never as a sum of tenths (3.1000000000000014).
TEST_F (MeasureTool, SecondsInOppositePhasePrintAsCounted)
{
    // Steady levels, so the correlation's 300 ms average crosses zero the same time after each
    // turn of phase: exactly 31 blocks read below zero.
    testaudio::Channels ch (2);
    // Appends steady samples, left at 0.25 and right at the given value; llround makes the count
    // whole, e.g. 3.1 s becomes 148800 samples.
    const auto add = [&ch] (double seconds, float right)
    {
        for (int i = 0; i < (int) std::llround (seconds * 48000.0); ++i)
        {
            ch[0].push_back (0.25f);
            ch[1].push_back (right);
        }
    };
    add (5.0, 0.25f);
    // The right channel inverted: 3.1 s in opposite phase between 5 s and 2 s in phase.
    add (3.1, -0.25f);
    add (2.0, 0.25f);
    ASSERT_TRUE (testaudio::writeWav (temp->getFile ("phase.wav"), ch, 48000.0, 32));

    const auto r = measurer ("--json phase.wav");
    EXPECT_EQ (r.status, 0) << r.err;
    // The trailing comma pins the whole number: 3.1, followed directly by the next field.
    EXPECT_TRUE (r.out.contains ("\"negativeCorrelationSeconds\":3.1,")) << r.out;
    const auto csv = measurer ("--csv phase.wav");
    // In CSV, the data row after the header must hold the same 3.1 as a cell of its own.
    EXPECT_TRUE (csv.out.fromFirstOccurrenceOf ("\n", false, false).contains (",3.1,")) << csv.out;
    const auto album = measurer ("--json --album phase.wav phase.wav phase.wav");
    // Three copies in an album: 93 blocks, reported as 9.3.
    EXPECT_TRUE (album.out.contains ("\"negativeCorrelationSeconds\":9.3,")) << album.out;
}
