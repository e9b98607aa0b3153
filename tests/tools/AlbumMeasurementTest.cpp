// Several files measured as one programme, against the same audio joined into one file.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "measure/AlbumMeasurement.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    using testaudio::Channels;

    // Each test gets its own temporary folder, deleted with the fixture, and its own format
    // manager. SetUp fills the format manager before any helper runs, because measure reads back
    // the WAV files it writes through those formats.
    class Album : public ::testing::Test
    {
    protected:
        void SetUp() override { registerAudioFormats (formats); }

        // Writes the audio as a 32-bit float WAV under the fixture's folder and measures it,
        // keeping loudness results. A failed write is recorded as a test failure, but the
        // measurement still runs. The -1.0 is the true-peak limit that the over count in
        // PeaksOversAndFilesThatFailed is checked against.
        MeasureResult measure (const Channels& audio, double rate, const juce::String& name)
        {
            const auto file = folder.getFile (name);
            EXPECT_TRUE (testaudio::writeWav (file, audio, rate, 32));
            return MeasureResult::fromRecord (measureFile (file.getFullPathName(), formats, -1.0, {}),
                                              MeasureResult::Keep::loudness);
        }

        // Each part is written under its own name (part0.wav, part1.wav, ...), so no part
        // overwrites another. The parts are added to the album in the order given.
        MeasureResult albumOf (const std::vector<Channels>& parts, double rate)
        {
            AlbumMeasurement album;
            for (size_t i = 0; i < parts.size(); ++i)
                album.add (measure (parts[i], rate, "part" + juce::String ((int) i) + ".wav"));
            return album.result();
        }

        // The reference for the album: all parts joined end to end, channel by channel, then
        // measured as one file. The channel count comes from the first part, so parts must not be
        // empty and every part needs at least that many channels.
        MeasureResult joined (const std::vector<Channels>& parts, double rate)
        {
            Channels all (parts.front().size());
            for (auto& p : parts)
                for (size_t ch = 0; ch < all.size(); ++ch)
                    all[ch].insert (all[ch].end(), p[ch].begin(), p[ch].end());
            return measure (all, rate, "joined.wav");
        }

        // Passages of noise at different levels, so that the range has something to measure.
        static Channels passages (double rate, std::initializer_list<std::pair<double, double>> secondsAndDb, int seed)
        {
            // Always stereo, and each passage takes the next seed, so passages differ. For
            // example, seed 10 with two passages uses seeds 10 and 11.
            Channels ch (2);
            for (auto [seconds, db] : secondsAndDb)
                testaudio::appendNoise (ch, rate, seconds, testaudio::dbToGain (db), seed++);
            return ch;
        }

        testaudio::TempFolder folder;
        juce::AudioFormatManager formats;
    };
}

TEST_F (Album, OneFileIsItsOwnProgramme)
{
    // 21 seconds in all, at three levels, so the file has a loudness range of its own.
    const auto part = passages (48000, { { 9.0, -20.0 }, { 7.3, -31.0 }, { 5.0, -14.0 } }, 1);
    const auto file = measure (part, 48000, "one.wav");
    AlbumMeasurement album;
    album.add (file);
    const auto r = album.result();

    ASSERT_TRUE (r.record.measured);
    EXPECT_TRUE (r.record.errorText.isEmpty());
    EXPECT_EQ (r.kind, MeasureResult::Kind::album);
    EXPECT_NEAR (r.record.integratedLufs, file.record.integratedLufs, 0.001);
    EXPECT_NEAR (r.record.loudnessRangeLu, file.record.loudnessRangeLu, 0.001);
    // With only one file, the maxima and peaks must come through unchanged, so these are exact
    // comparisons.
    EXPECT_EQ (r.maxMomentaryLufs, file.maxMomentaryLufs);
    EXPECT_EQ (r.maxShortTermLufs, file.maxShortTermLufs);
    EXPECT_EQ (r.record.truePeakLeftDbtp, file.record.truePeakLeftDbtp);
    EXPECT_EQ (r.record.lengthInSamples, file.record.lengthInSamples);
    EXPECT_EQ (r.record.sampleRate, 48000.0);
}

TEST_F (Album, FilesAsIfJoinedEndToEnd)
{
    // Lengths that are not whole tenths of a second, and a loud and a quiet record side by side.
    const std::vector<Channels> parts {
        passages (48000, { { 6.0, -18.0 }, { 4.27, -30.0 } }, 10),
        passages (48000, { { 3.5, -24.0 }, { 8.0, -12.0 } }, 20),
        passages (48000, { { 7.13, -35.0 } }, 30),
    };
    // The parts last 10.27 s, 11.5 s and 7.13 s: 492960 + 552000 + 342240 = 1387200 samples at 48
    // kHz. That total must match the joined file exactly.
    const auto album = albumOf (parts, 48000);
    const auto whole = joined (parts, 48000);
    ASSERT_TRUE (album.record.measured);
    // The loudness figures only have to agree within a tolerance. Length and duration must be
    // exact.
    EXPECT_NEAR (album.record.integratedLufs, whole.record.integratedLufs, 0.05);
    EXPECT_NEAR (album.record.loudnessRangeLu, whole.record.loudnessRangeLu, 0.2);
    EXPECT_NEAR (album.maxShortTermLufs, whole.maxShortTermLufs, 0.2);
    EXPECT_NEAR (album.record.durationSeconds, whole.record.durationSeconds, 1e-9);
    EXPECT_EQ (album.record.lengthInSamples, whole.record.lengthInSamples);
    EXPECT_EQ (album.files, 3);
    EXPECT_EQ (album.filesMeasured, 3);
}

TEST_F (Album, FilesShorterThanAShortTermWindow)
{
    // Tracks of one to two seconds have no short-term value of their own; joined they have plenty.
    std::vector<Channels> parts;
    // Lengths run from 1.00 s to 1.99 s, 14.95 s in all. Levels cycle through -14, -16.5, -19,
    // -21.5 and -24 dB with i % 5.
    for (int i = 0; i < 10; ++i)
        parts.push_back (passages (44100, { { 1.0 + 0.11 * i, -14.0 - 2.5 * (i % 5) } }, 100 + i));
    const auto album = albumOf (parts, 44100);
    const auto whole = joined (parts, 44100);
    EXPECT_NEAR (album.record.integratedLufs, whole.record.integratedLufs, 0.05);
    // Requiring more than 3 LU keeps the next check from passing just because both ranges are near
    // zero.
    EXPECT_GT (whole.record.loudnessRangeLu, 3.0f);
    EXPECT_NEAR (album.record.loudnessRangeLu, whole.record.loudnessRangeLu, 0.2);
}

TEST_F (Album, PeaksOversAndFilesThatFailed)
{
    Channels loud (2), quiet (1);
    // A stereo file at 48 kHz with a -0.5 dB sine, and a mono file at 44.1 kHz with a -6 dB sine.
    // The two differ in rate and in channel count.
    testaudio::appendSine (loud, 48000, 1.0, 1000.0, testaudio::dbToGain (-0.5));
    testaudio::appendSine (quiet, 44100, 1.0, 1000.0, testaudio::dbToGain (-6.0));
    const auto a = measure (loud, 48000, "loud.wav");
    const auto b = measure (quiet, 44100, "quiet.wav");
    // The album's count of 2 below depends on this: the file a is added twice and the file b adds
    // no overs.
    ASSERT_EQ (a.truePeakOverCount, 1);   // above the -1 dBTP the files were measured against

    // A failed file has only its path and error text set; nothing else in the result is filled in.
    MeasureResult missing;
    missing.record.path = "missing.wav";
    missing.record.errorText = "Could not read this file. The format may not be supported.";

    AlbumMeasurement album;
    // The loud file is added last, so the album's peaks cannot come from whichever file was added
    // first.
    album.add (b);
    album.add (missing);
    album.add (a);
    album.add (a);
    const auto r = album.result();
    EXPECT_TRUE (r.record.measured);
    EXPECT_EQ (r.files, 4);
    EXPECT_EQ (r.filesMeasured, 3);
    EXPECT_EQ (r.record.errorText, "1 of 4 files could not be measured.");
    EXPECT_EQ (r.record.truePeakLeftDbtp, a.record.truePeakLeftDbtp);
    EXPECT_EQ (r.record.samplePeakMaxDbfs, a.record.samplePeakMaxDbfs);
    EXPECT_EQ (r.truePeakOverCount, 2);
    // One stereo file among the measured ones is enough for the album not to be mono.
    EXPECT_FALSE (r.record.isMono);
    EXPECT_EQ (r.record.sampleRate, 0.0);      // the rates differ: no one rate, no length in samples
    EXPECT_EQ (r.record.lengthInSamples, 0);
    // Three measured files of one second each give 3.0 s. The failed file adds no time.
    EXPECT_NEAR (r.record.durationSeconds, 3.0, 1e-9);

    // An album made only of failures reports that no file could be measured.
    AlbumMeasurement none;
    none.add (missing);
    EXPECT_FALSE (none.result().record.measured);
    EXPECT_EQ (none.result().record.errorText, "No file could be measured.");
}
