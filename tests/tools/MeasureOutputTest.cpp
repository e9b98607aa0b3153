// The measurer's three output forms, as pure functions of a result.

#include "measure/MeasureOutput.h"
#include "measure/NumberText.h"
#include "support/DeliveryBoundaryCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace measureoutput;

namespace
{
    // A measured stereo file at 44.1 kHz; the length in samples is the truncated product of
    // seconds and rate, both channels share one true peak, and the sample peak is fixed at -1.5
    // dBFS.
    MeasureResult measured (double integrated, double truePeak, double seconds)
    {
        MeasureResult r;
        r.record.path = "/music/a.wav";
        r.record.fileName = "a.wav";
        r.record.measured = true;
        r.record.sampleRate = 44100.0;
        r.record.channelsMeasured = 2;
        r.record.lengthInSamples = (juce::int64) (seconds * 44100.0);
        r.record.durationSeconds = seconds;
        // The meter's levels are single precision: the command line only ever sees these.
        r.record.integratedLufs = (float) integrated;
        r.record.truePeakLeftDbtp = r.record.truePeakRightDbtp = (float) truePeak;
        r.record.samplePeakMaxDbfs = -1.5f;
        return r;
    }

    // Looks the title up among the columns chosen by the delivery's verdict and precise flags and
    // returns the cell at the same index, relying on tableColumns and tableCells being in step; a
    // missing column fails the test and yields an empty string.
    juce::String cellUnder (const MeasureResult& r, const Delivery& d, const char* title)
    {
        const auto columns = tableColumns (d.verdictInTable, d.preciseInTable);
        const auto cells = tableCells (r, d);
        for (size_t i = 0; i < columns.size(); ++i)
            if (std::strcmp (columns[i].title, title) == 0)
                return cells[i];
        ADD_FAILURE() << "no column " << title;
        return {};
    }
}

TEST (MeasureOutput, SharedDeliveryBoundaries)
{
    // Each shared boundary case must give one verdict in the table, from verdict(), in JSON and as
    // the last CSV field.
    for (const auto& c : deliveryboundaries::cases())
    {
        SCOPED_TRACE (c.what);
        const auto r = measured (c.integratedLufs, c.truePeakDbtp, c.durationSeconds);
        const Delivery d { c.target, c.threshold, true };

        EXPECT_EQ (cellUnder (r, d, "Integrated"), juce::String (c.integratedText));
        EXPECT_EQ (cellUnder (r, d, "TruePeak"), juce::String (c.truePeakText));
        EXPECT_EQ (cellUnder (r, d, "Length"), juce::String (c.lengthText));
        EXPECT_EQ (cellUnder (r, d, "Verdict"), juce::String (c.verdict));
        EXPECT_EQ (verdict (r, d), juce::String (c.verdict));

        const auto json = juce::JSON::parse (jsonObject (r, d));
        EXPECT_EQ (json["verdict"].toString(), juce::String (c.verdict));
        EXPECT_TRUE (csvRow (r, d).endsWith ("," + juce::String (c.verdict)));
    }
}

TEST (MeasureOutput, FailedFilesAndAlbums)
{
    const Delivery d { -14.0, -1.0, true };
    MeasureResult failed;
    failed.record.path = "broken.wav";
    failed.record.errorText = "Could not read this file. The format may not be supported.";
    // A result holding only a path and an error text is FAILED, and its table row is just the
    // verdict, path and error text.
    EXPECT_EQ (verdict (failed, d), "FAILED");
    EXPECT_EQ (tableRow (failed, d).trim(), "FAILED  broken.wav: " + failed.record.errorText);

    auto album = measured (-14.2, -1.5, 600.0);
    album.kind = MeasureResult::Kind::album;
    album.record.sampleRate = 0.0;   // files at different rates
    album.files = 3;
    album.filesMeasured = 3;
    EXPECT_EQ (cellUnder (album, d, "File"), "(album of 3 files)");
    // The Rate and MonoLoss cells show "-" for an album whose rate is 0.
    EXPECT_EQ (cellUnder (album, d, "Rate"), "-");
    EXPECT_EQ (cellUnder (album, d, "MonoLoss"), "-");

    // What does not apply to an album is null; what applies only to an album is null for a file.
    const auto a = juce::JSON::parse (jsonObject (album, d));
    EXPECT_EQ (a["kind"].toString(), "album");
    for (auto field : { "path", "fileName", "sampleRate", "lengthInSamples", "monoLossLu", "sideToMidRatio", "imageDensityMax" })
        EXPECT_TRUE (a[field].isVoid()) << field;
    EXPECT_EQ ((int) a["files"], 3);
    const auto f = juce::JSON::parse (jsonObject (measured (-14.0, -1.0, 1.0), d));
    EXPECT_TRUE (f["files"].isVoid());
    EXPECT_EQ (f["kind"].toString(), "file");

    // With fewer files measured than given, the row names both counts before the album's error
    // text.
    album.filesMeasured = 2;
    album.record.errorText = "1 of 3 files could not be measured.";
    EXPECT_TRUE (tableRow (album, d).endsWith ("(album: 2 of 3 files measured): 1 of 3 files could not be measured."));
}

TEST (MeasureOutput, ExtraFigures)
{
    // PLR is the true peak minus the loudness: -0.75 - (-16.25) = 15.5; the table rounds -12.26 to
    // -12.3 while JSON keeps the float's value.
    auto r = measured (-16.25, -0.75, 10.0);
    r.maxMomentaryLufs = -9.5f;
    r.maxShortTermLufs = -12.26f;
    const Delivery d { -14.0, -1.0, false };
    EXPECT_EQ (cellUnder (r, d, "MaxM"), "-9.5");
    EXPECT_EQ (cellUnder (r, d, "MaxS"), "-12.3");
    EXPECT_EQ (cellUnder (r, d, "PLR"), "15.5");

    const auto json = juce::JSON::parse (jsonObject (r, d));
    EXPECT_EQ ((double) json["maxMomentaryLufs"], -9.5);
    // Converting back to float checks that the JSON number reads back as the very float stored.
    EXPECT_EQ ((float) (double) json["maxShortTermLufs"], -12.26f);
    EXPECT_EQ ((double) json["peakToLoudnessLu"], 15.5);

    // Without a loudness or a peak there is no ratio.
    r.record.integratedLufs = -200.0f;
    EXPECT_EQ (cellUnder (r, d, "PLR"), "-");
    EXPECT_TRUE (juce::JSON::parse (jsonObject (r, d))["peakToLoudnessLu"].isVoid());
}

TEST (MeasureOutput, NumbersAreTheShortestThatReadBack)
{
    // A level from the meter is a float: its text has no digits beyond a float's.
    EXPECT_EQ (numbertext::shortest (-20.642341613769531f), "-20.642342");
    EXPECT_EQ (numbertext::shortest ((float) -14.0), "-14");
    // Negative zero prints as "0", whole numbers carry no decimal point, a double keeps all 17
    // digits that 0.1 + 0.2 needs, and NaN gives empty text.
    EXPECT_EQ (numbertext::shortest (-0.0), "0");
    EXPECT_EQ (numbertext::shortest (48000.0), "48000");
    EXPECT_EQ (numbertext::shortest (0.1 + 0.2), "0.30000000000000004");
    EXPECT_TRUE (numbertext::shortest (std::numeric_limits<double>::quiet_NaN()).isEmpty());

    // A fixed seed keeps the run repeatable; raw bit patterns reach every float exponent,
    // subnormals included, and non-finite values are skipped.
    juce::Random random (42);
    for (int i = 0; i < 20000; ++i)
    {
        const auto bits = (juce::uint32) random.nextInt();
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        if (! std::isfinite (f))
            continue;
        const auto text = numbertext::shortest (f);
        // Each float's text must read back exactly through strtof and stay within 15 characters.
        EXPECT_EQ (std::strtof (text.toRawUTF8(), nullptr), f + 0.0f) << text;
        EXPECT_LE (text.length(), 15) << text;

        // Doubles spread over magnitudes from about 1e-20 up to 1e19, of either sign, must
        // round-trip through strtod.
        const auto d = random.nextDouble() * std::pow (10.0, random.nextInt (40) - 20) * (random.nextBool() ? 1 : -1);
        EXPECT_EQ (std::strtod (numbertext::shortest (d).toRawUTF8(), nullptr), d);
    }
}

TEST (MeasureOutput, TextFieldsAreQuoted)
{
    // A field is quoted only when it holds a comma, a quote, a line break or a leading space;
    // inner quotes are doubled.
    EXPECT_EQ (csvQuoted ("plain.wav"), "plain.wav");
    EXPECT_EQ (csvQuoted ("a, b.wav"), "\"a, b.wav\"");
    EXPECT_EQ (csvQuoted ("say \"hi\".wav"), "\"say \"\"hi\"\".wav\"");
    EXPECT_EQ (csvQuoted ("two\nlines.wav"), "\"two\nlines.wav\"");
    EXPECT_EQ (csvQuoted (" padded.wav"), "\" padded.wav\"");
    EXPECT_EQ (jsonQuoted ("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_EQ (jsonQuoted (juce::String::fromUTF8 ("ünï")), juce::String::fromUTF8 ("\"ünï\""));

    const auto header = csvHeader();
    EXPECT_TRUE (header.startsWith ("kind,path,fileName,folder,measured,errorText,"));
    EXPECT_TRUE (header.endsWith (",target,threshold,verdict"));
}

TEST (MeasureOutput, ChannelFiguresAndThePreciseTruePeak)
{
    auto r = measured (-14.0, -1.2, 10.0);
    r.record.channelsMeasured = 3;
    // The surround figure -0.8 is above both stereo peaks of -1.2, and each channel's precise
    // level starts out missing.
    r.surroundTruePeakDbtp = -0.8f;
    r.channels.layoutSource = "format order";
    r.channels.allChannels = true;
    const struct { const char* name; double weight, sample, truePeak; } channels[] = {
        { "L", 1.0, -1.5, -1.2 }, { "C", 1.0, -3.25, -3.0 }, { "R", 1.0, -1.75, -1.2 } };
    for (auto& c : channels)
        r.channels.channels.push_back ({ c.name, c.weight, c.sample, c.truePeak, ChannelFigures::missingLevel });

    // The largest of all channels, the third one included.
    const Delivery standard { -14.0, -1.0, true };
    EXPECT_EQ (r.truePeakDbtp(), -0.8f);
    EXPECT_EQ (cellUnder (r, standard, "TruePeak"), "-0.8");
    // -0.8 is above the -1.0 threshold, so the verdict is CHECK.
    EXPECT_EQ (verdict (r, standard), "CHECK");

    const auto json = juce::JSON::parse (jsonObject (r, standard));
    EXPECT_EQ (json["channelLayout"].toString(), "format order");
    EXPECT_FALSE ((bool) json["dualMono"]);
    EXPECT_EQ (json["channelNames"][1].toString(), "C");
    EXPECT_EQ ((double) json["channelSamplePeaksDbfs"][1], -3.25);
    EXPECT_EQ ((double) json["channelTruePeaksDbtp"][2], -1.2);
    EXPECT_TRUE (json["preciseTruePeakDbtp"].isVoid());
    EXPECT_TRUE (json["channelPreciseTruePeaksDbtp"].isVoid());
    const auto header = juce::StringArray::fromTokens (csvHeader(), ",", "");
    // The header splits on bare commas; the row honours quotes, so the space-joined channel lists
    // stay single fields, and -3.0 prints as -3.
    const auto row = juce::StringArray::fromTokens (csvRow (r, standard), ",", "\"");
    ASSERT_EQ (header.size(), row.size());
    EXPECT_EQ (row[header.indexOf ("channelNames")], "L C R");
    EXPECT_EQ (row[header.indexOf ("channelTruePeaksDbtp")], "-1.2 -3 -1.2");

    // The precise figure: a column of its own when asked for, and the one the verdict goes by.
    r.record.truePeakLeftDbtp = r.record.truePeakRightDbtp = r.surroundTruePeakDbtp = -1.2f;
    // With every peak at -1.2 the standard verdict passes.
    EXPECT_EQ (verdict (r, standard), "PASS");
    r.preciseTruePeakDbtp = -0.95f;
    r.channels.precise = true;
    for (auto& c : r.channels.channels)
        c.preciseTruePeakDbtp = c.truePeakDbtp + 0.25;
    const Delivery precise { -14.0, -1.0, true, true };
    // The precise delivery's fourth value asks for the precise figure, and -0.95 above -1.0 turns
    // the same result into CHECK.
    EXPECT_EQ (verdict (r, precise), "CHECK");
    EXPECT_EQ (cellUnder (r, precise, "PreciseTP"), "-0.9");   // -0.95 as a float is a hair below
    EXPECT_EQ (cellUnder (r, precise, "TruePeak"), "-1.2");
    EXPECT_EQ (juce::JSON::parse (jsonObject (r, precise))["preciseTruePeakDbtp"].toString(), "-0.95");
    // Channel C's precise peak is -3.0 + 0.25 = -2.75.
    EXPECT_EQ ((double) juce::JSON::parse (jsonObject (r, precise))["channelPreciseTruePeaksDbtp"][1], -2.75);
    // PreciseTP follows TruePeak in the header only when the delivery asks for it.
    EXPECT_TRUE (tableHeader (precise).contains ("TruePeak PreciseTP"));
    EXPECT_FALSE (tableHeader (standard).contains ("PreciseTP"));

    // An album has no channels of its own, but the precise peak of its loudest file.
    MeasureResult album;
    album.kind = MeasureResult::Kind::album;
    album.record.measured = true;
    album.preciseTruePeakDbtp = -0.5f;
    const auto a = juce::JSON::parse (jsonObject (album, precise));
    EXPECT_EQ ((double) a["preciseTruePeakDbtp"], -0.5);
    // These channel fields stay null for an album even under the precise delivery.
    for (auto field : { "channelNames", "channelWeights", "channelLayout", "dualMono" })
        EXPECT_TRUE (a[field].isVoid()) << field;
}

