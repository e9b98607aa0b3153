// tonnika-measure as scripts use it: a separate process, its output and its exit status.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    struct ToolRun
    {
        int status = -1;
        juce::String out, err;
    };

    class MeasureTool : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            temp = new testaudio::TempFolder();
            testaudio::Channels ch (2);
            testaudio::appendSine (ch, 48000, 1.0, 1000.0, testaudio::dbToGain (-0.2));
            testaudio::appendSine (ch, 48000, 2.0, 1000.0, testaudio::dbToGain (-18.0));
            testaudio::writeWav (temp->getFile ("tone.wav"), ch, 48000, 24);

            // The other formats as other programs write them.
            const auto wav = "'" + temp->getFile ("tone.wav").getFullPathName() + "' ";
            const auto at = [] (const char* name) { return "'" + temp->getFile (name).getFullPathName() + "'"; };
            haveConverters = testaudio::run ("sox " + wav + at ("tone.aiff")) == 0
                             && testaudio::run ("sox " + wav + at ("tone.flac")) == 0
                             && testaudio::run ("ffmpeg -nostdin -loglevel error -y -i " + wav + "-c:a libvorbis " + at ("tone.ogg")) == 0
                             && testaudio::run ("ffmpeg -nostdin -loglevel error -y -i " + wav + "-c:a libmp3lame " + at ("tone.mp3")) == 0;
        }

        static void TearDownTestSuite() { delete temp; }

        // Runs the measurer in the test folder with the given (already quoted) arguments.
        static ToolRun measurer (const juce::String& arguments)
        {
            const auto out = temp->getFile ("stdout.txt"), err = temp->getFile ("stderr.txt");
            ToolRun result;
            result.status = testaudio::run ("cd '" + temp->get().getFullPathName() + "' && '" TONNIKA_BINARY_DIR "/tonnika-measure' "
                                            + arguments + " >'" + out.getFullPathName() + "' 2>'" + err.getFullPathName() + "'");
            result.out = out.loadFileAsString();
            result.err = err.loadFileAsString();
            return result;
        }

        static juce::var json (const ToolRun& r)
        {
            auto parsed = juce::JSON::parse (r.out);
            EXPECT_TRUE (parsed.isArray()) << r.out;
            return parsed;
        }

        static inline testaudio::TempFolder* temp = nullptr;
        static inline bool haveConverters = false;
    };
}

TEST_F (MeasureTool, JsonForEveryFormatInArgumentOrder)
{
    if (! haveConverters)
        GTEST_SKIP() << "sox or ffmpeg is missing";

    const juce::StringArray names { "tone.wav", "tone.aiff", "tone.flac", "tone.ogg", "tone.mp3" };
    const auto r = measurer ("--json --jobs 3 " + names.joinIntoString (" "));
    EXPECT_EQ (r.status, 0) << r.err;
    const auto results = json (r);
    ASSERT_EQ (results.size(), names.size());

    const char* scalarFields[] = { "path", "fileName", "sampleRate", "channelsMeasured", "lengthInSamples",
                                   "durationSeconds", "measured", "errorText", "isMono", "integratedLufs",
                                   "loudnessRangeLu", "hasLoudnessRange", "rangeLowLufs", "rangeHighLufs",
                                   "truePeakLeftDbtp", "truePeakRightDbtp", "samplePeakMaxDbfs", "monoLossLu",
                                   "negativeCorrelationSeconds", "sideToMidRatio", "imageDensityMax" };
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& object = results[i];
        for (auto field : scalarFields)
            EXPECT_TRUE (object.hasProperty (field)) << field;
        EXPECT_EQ (object["path"].toString(), names[i]);
        EXPECT_TRUE ((bool) object["measured"]) << names[i] << ": " << object["errorText"].toString();
        // The lossless formats hold the same samples; the lossy codecs change the levels a little.
        const auto tolerance = i < 3 ? 1e-4 : 1.0;
        EXPECT_NEAR ((double) object["integratedLufs"], (double) results[0]["integratedLufs"], tolerance) << names[i];
        EXPECT_NEAR ((double) object["truePeakLeftDbtp"], (double) results[0]["truePeakLeftDbtp"], tolerance) << names[i];
        EXPECT_FALSE (object.hasProperty ("momentaryHistory"));
    }

    // Full precision: the figures are the driver's own, not rounded for display.
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto direct = measureFile (temp->getFile ("tone.wav").getFullPathName(), formats, -0.3, {});
    EXPECT_DOUBLE_EQ ((double) results[0]["integratedLufs"], direct.integratedLufs);
    EXPECT_DOUBLE_EQ ((double) results[0]["truePeakLeftDbtp"], direct.truePeakLeftDbtp);
    EXPECT_EQ ((juce::int64) results[0]["imageDensityMax"], (juce::int64) direct.imageDensityMax);
}

TEST_F (MeasureTool, HistoriesAndThreshold)
{
    const auto r = measurer ("--histories --threshold -0.3 tone.wav");
    EXPECT_EQ (r.status, 0) << r.err;
    const auto object = json (r)[0];
    for (auto history : { "momentaryHistory", "shortTermHistory", "correlationHistory", "samplePeakLeftHistory",
                          "samplePeakRightHistory" })
        EXPECT_EQ (object[history].size(), 30) << history;
    ASSERT_EQ (object["truePeakOvers"].size(), 1);
    EXPECT_EQ ((double) object["truePeakOvers"][0][0], 0.0);
    EXPECT_NEAR ((double) object["truePeakOvers"][0][1], -0.2, 0.02);

    const auto quiet = measurer ("--histories --threshold=0 tone.wav");
    EXPECT_EQ (json (quiet)[0]["truePeakOvers"].size(), 0);
}

TEST_F (MeasureTool, TableAndFailures)
{
    temp->getFile ("junk.wav").replaceWithText ("this is not audio");
    const auto name = juce::String::fromUTF8 ("sub dir/ünï cödé.wav");
    temp->getFile ("sub dir").createDirectory();
    ASSERT_TRUE (temp->getFile ("tone.wav").copyFileTo (temp->getFile (name)));

    const auto ok = measurer ("'" + name + "' tone.wav");
    EXPECT_EQ (ok.status, 0) << ok.err;
    EXPECT_TRUE (ok.out.contains (name)) << ok.out;
    EXPECT_TRUE (ok.out.contains ("Integrated"));
    EXPECT_TRUE (ok.err.isEmpty()) << ok.err;   // no progress line when stderr is not a terminal
    EXPECT_EQ (ok.out.trim().upToFirstOccurrenceOf ("\n", false, false).contains ("File"), true);

    const auto failed = measurer ("tone.wav junk.wav missing.flac");
    EXPECT_EQ (failed.status, 1);
    EXPECT_TRUE (failed.out.contains ("junk.wav: Could not read this file. The format may not be supported."));
    EXPECT_TRUE (failed.out.contains ("missing.flac: Could not read this file."));

    const auto failedJson = measurer ("--json junk.wav tone.wav");
    EXPECT_EQ (failedJson.status, 1);
    const auto results = json (failedJson);
    ASSERT_EQ (results.size(), 2);
    EXPECT_FALSE ((bool) results[0]["measured"]);
    EXPECT_EQ (results[0]["errorText"].toString(), "Could not read this file. The format may not be supported.");
    EXPECT_EQ ((double) results[0]["integratedLufs"], -200.0);
    EXPECT_TRUE ((bool) results[1]["measured"]);
}

TEST_F (MeasureTool, UsageErrors)
{
    for (auto arguments : { "", "--json", "--bogus tone.wav", "--threshold abc tone.wav", "--threshold",
                            "--jobs 0 tone.wav", "--jobs two tone.wav" })
    {
        const auto r = measurer (arguments);
        EXPECT_EQ (r.status, 2) << arguments;
        EXPECT_TRUE (r.err.startsWith ("usage: tonnika-measure")) << arguments;
        EXPECT_EQ (r.err.trim().indexOfChar ('\n'), -1) << arguments;
        EXPECT_TRUE (r.out.isEmpty()) << arguments;
    }
    EXPECT_EQ (measurer ("--help").status, 0);
    // "--" ends the options, so a file may start with a dash.
    ASSERT_TRUE (temp->getFile ("tone.wav").copyFileTo (temp->getFile ("-dash.wav")));
    EXPECT_EQ (measurer ("-- -dash.wav").status, 0);
}

TEST_F (MeasureTool, ProgressLineOnATerminal)
{
    if (testaudio::run ("command -v script >/dev/null") != 0)
        GTEST_SKIP() << "script(1) is missing: no terminal to run in";

    // script(1) runs the measurer with a terminal for both streams and copies what it shows.
    const auto shown = temp->getFile ("terminal.txt");
    const auto status = testaudio::run ("cd '" + temp->get().getFullPathName() + "' && script -qec \"'" TONNIKA_BINARY_DIR
                                        "/tonnika-measure' tone.wav\" /dev/null >'" + shown.getFullPathName() + "'");
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (shown.loadFileAsString().contains ("Measuring 1 file")) << shown.loadFileAsString();
}
