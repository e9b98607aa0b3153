// The driver: what each kind of file yields, the histories, the over log, progress and cancelling.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace
{
    // The exact texts measureFile puts in errorText; tests compare them whole.
    const juce::String couldNotRead ("Could not read this file. The format may not be supported.");
    const juce::String noAudio ("This file has no audio in it.");

    class Driver : public ::testing::Test
    {
    protected:
        Driver() { registerAudioFormats (formats); }

        // Writes a 32-bit WAV named signal.wav in the fixture's folder and measures it with the
        // given over threshold and optional progress callback.
        FileMeasurement measure (const testaudio::Channels& channels, double rate = 48000.0, double threshold = -0.3,
                                 const std::function<bool (double)>& progress = {})
        {
            const auto file = temp.getFile ("signal.wav");
            EXPECT_TRUE (testaudio::writeWav (file, channels, rate, 32));
            return measureFile (file.getFullPathName(), formats, threshold, progress);
        }

        // The five histories get one entry per block, so a single count checks them all.
        static void expectEqualLengthHistories (const FileMeasurement& r, int expected)
        {
            EXPECT_EQ (r.momentaryHistory.size(), expected);
            EXPECT_EQ (r.shortTermHistory.size(), expected);
            EXPECT_EQ (r.correlationHistory.size(), expected);
            EXPECT_EQ (r.samplePeakLeftHistory.size(), expected);
            EXPECT_EQ (r.samplePeakRightHistory.size(), expected);
        }

        // The figures a record keeps when nothing was measured: the initial values FileMeasurement
        // starts with, empty overs and empty histories.
        static void expectNoFigures (const FileMeasurement& r)
        {
            EXPECT_FALSE (r.measured);
            EXPECT_EQ (r.channelsMeasured, 0);
            EXPECT_FALSE (r.isMono);
            EXPECT_EQ (r.integratedLufs, -200.0);
            EXPECT_EQ (r.truePeakLeftDbtp, -200.0);
            EXPECT_EQ (r.samplePeakMaxDbfs, -200.0);
            EXPECT_EQ (r.imageDensityMax, 0u);
            EXPECT_TRUE (r.truePeakOvers.isEmpty());
            expectEqualLengthHistories (r, 0);
        }

        testaudio::TempFolder temp;
        juce::AudioFormatManager formats;
    };
}

// A nonexistent path, a zero-byte file, a folder and a text file all give the same error, yet the
// record still carries the path and name it was given.
TEST_F (Driver, FilesThatCannotBeOpened)
{
    temp.getFile ("empty.wav").create();
    temp.getFile ("folder.wav").createDirectory();
    temp.getFile ("notes.txt").replaceWithText ("not audio");

    for (auto name : { "missing.wav", "empty.wav", "folder.wav", "notes.txt" })
    {
        const auto path = temp.getFile (name).getFullPathName();
        const auto r = measureFile (path, formats, -0.3, {});
        EXPECT_EQ (r.errorText, couldNotRead) << name;
        EXPECT_EQ (r.path, path);
        EXPECT_EQ (r.fileName, name);
        EXPECT_EQ (r.sampleRate, 0.0);
        EXPECT_EQ (r.lengthInSamples, 0);
        expectNoFigures (r);
    }
}

// Empty channels give a header that can be read, so the sample rate is known but the file is
// reported as having no audio.
TEST_F (Driver, HeaderDeclaringNoSamples)
{
    testaudio::Channels ch (2);
    const auto r = measure (ch, 44100.0);
    EXPECT_EQ (r.errorText, noAudio);
    EXPECT_EQ (r.sampleRate, 44100.0);
    EXPECT_EQ (r.lengthInSamples, 0);
    EXPECT_EQ (r.durationSeconds, 0.0);
    expectNoFigures (r);
}

TEST_F (Driver, FileNameIsTheLastPathComponent)
{
    testaudio::Channels ch (1, std::vector<float> (10, 0.1f));
    const auto name = juce::String::fromUTF8 ("back\\slash ünï.wav");
    const auto file = temp.getFile (name);
    ASSERT_TRUE (testaudio::writeWav (file, ch, 48000.0));
    const auto r = measureFile (file.getFullPathName(), formats, -0.3, {});
    EXPECT_TRUE (r.measured);
    EXPECT_EQ (r.fileName, name);   // a backslash is an ordinary character here

    // A relative path is read against the working folder and kept as it was given.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The working folder is changed only around the call and restored before any check, so later
    // tests see the folder they started with.
    temp.get().setAsCurrentWorkingDirectory();
    const auto relative = measureFile (name, formats, -0.3, {});
    previous.setAsCurrentWorkingDirectory();
    EXPECT_TRUE (relative.measured) << relative.errorText;
    EXPECT_EQ (relative.path, name);
    EXPECT_EQ (relative.fileName, name);
}

TEST_F (Driver, OneSampleAndShortLastBlock)
{
    // A single sample of 0.5 gives 20 log10 0.5 = -6.02 dBFS as sample peak, but no loudness
    // window is filled, so both loudness readings are -200.
    const auto one = measure (testaudio::Channels (2, std::vector<float> (1, 0.5f)));
    EXPECT_TRUE (one.measured);
    expectEqualLengthHistories (one, 1);
    EXPECT_EQ (one.momentaryHistory[0], -200.0f);
    EXPECT_EQ (one.shortTermHistory[0], -200.0f);
    EXPECT_NEAR (one.samplePeakMaxDbfs, -6.02, 0.01);

    // 0.55 s: five full blocks and one of 2400 samples, which repeats the loudness before it.
    testaudio::Channels ch (2);
    // 0.55 s at 48 kHz is 26400 samples: five 4800-sample blocks and a sixth of 2400. Momentary
    // needs 400 ms, so entries 0 to 2 are -200; short-term needs 3 s, so even the last is -200.
    testaudio::appendSine (ch, 48000, 0.55, 1000.0, 0.25);
    const auto r = measure (ch);
    EXPECT_TRUE (r.measured);
    EXPECT_EQ (r.lengthInSamples, 26400);
    expectEqualLengthHistories (r, 6);
    EXPECT_EQ (r.momentaryHistory[2], -200.0f);
    EXPECT_GT (r.momentaryHistory[3], -20.0f);
    EXPECT_EQ (r.momentaryHistory[5], r.momentaryHistory[4]);
    EXPECT_EQ (r.shortTermHistory[5], -200.0f);
}

TEST_F (Driver, SilenceHasNoLevels)
{
    for (int channels : { 1, 2 })
    {
        testaudio::Channels ch ((size_t) channels);
        // 4 s at 48 kHz is 192000 sample pairs, all zero, so every one lands in the centre cell
        // and the undefined correlation reads 1.0.
        testaudio::appendSilence (ch, 48000, 4.0);
        const auto r = measure (ch);
        EXPECT_TRUE (r.measured);
        EXPECT_EQ (r.integratedLufs, -200.0);
        EXPECT_EQ (r.loudnessRangeLu, 0.0);
        EXPECT_FALSE (r.hasLoudnessRange);
        EXPECT_EQ (r.truePeakLeftDbtp, -200.0);
        EXPECT_EQ (r.truePeakRightDbtp, -200.0);
        EXPECT_EQ (r.samplePeakMaxDbfs, -200.0);
        EXPECT_EQ (r.monoLossLu, 0.0);
        EXPECT_EQ (r.sideToMidRatio, 0.0);
        for (int i = 0; i < r.momentaryHistory.size(); ++i)
        {
            EXPECT_EQ (r.momentaryHistory[i], -200.0f);
            EXPECT_EQ (r.shortTermHistory[i], -200.0f);
            EXPECT_EQ (r.samplePeakLeftHistory[i], -200.0f);
            EXPECT_EQ (r.correlationHistory[i], 1.0f);
        }
        EXPECT_EQ (r.imageDensity[128 * 256 + 128], 192000u);
        EXPECT_EQ (r.imageDensityMax, 192000u);
    }
}

TEST_F (Driver, ChannelRelations)
{
    testaudio::Channels tone (1);
    // 5 s at 48 kHz is 240000 samples per channel; identical channels put every pair on the centre
    // column and opposite ones every pair on the centre row.
    testaudio::appendSine (tone, 48000, 5.0, 1000.0, 0.5);
    auto inverted = tone[0];
    for (auto& v : inverted)
        v = -v;
    const std::vector<float> silence (tone[0].size(), 0.0f);

    // A mono file: right-channel values copied, correlation exactly 1, picture on the centre column.
    const auto mono = measure (tone);
    EXPECT_TRUE (mono.isMono);
    EXPECT_EQ (mono.channelsMeasured, 1);
    EXPECT_EQ (mono.truePeakRightDbtp, mono.truePeakLeftDbtp);
    EXPECT_EQ (mono.samplePeakRightHistory, mono.samplePeakLeftHistory);
    EXPECT_EQ (mono.monoLossLu, 0.0);
    for (auto c : mono.correlationHistory)
        EXPECT_EQ (c, 1.0f);

    // Identical channels read 3.01 LU louder than the mono file, lose nothing in mono.
    const auto same = measure ({ tone[0], tone[0] });
    // Two identical channels double the summed power: 10 log10 2 = 3.01 LU above the single
    // channel.
    EXPECT_NEAR (same.integratedLufs - mono.integratedLufs, 3.01, 0.01);
    EXPECT_EQ (same.monoLossLu, 0.0);
    EXPECT_EQ (same.sideToMidRatio, 0.0);
    EXPECT_EQ (same.negativeCorrelationSeconds, 0.0);
    for (const auto* r : { &mono, &same })
    {
        uint64_t inCentreColumn = 0;
        for (int row = 0; row < 256; ++row)
            inCentreColumn += r->imageDensity[row * 256 + 128];
        EXPECT_EQ (inCentreColumn, 240000u);
    }

    // Opposite phase: correlation -1, 0.1 s per block below zero, a silent mono sum and so no mono loss.
    const auto opposite = measure ({ tone[0], inverted });
    EXPECT_FALSE (opposite.isMono);
    for (auto c : opposite.correlationHistory)
        EXPECT_NEAR (c, -1.0f, 1e-6);
    // Every one of the 50 blocks of 0.1 s counts as negative, 5.0 s in all.
    EXPECT_NEAR (opposite.negativeCorrelationSeconds, 5.0, 1e-9);
    EXPECT_EQ (opposite.monoLossLu, 0.0);
    EXPECT_EQ (opposite.sideToMidRatio, 0.0);   // no mid energy at all
    uint64_t inCentreRow = 0;
    for (int column = 0; column < 256; ++column)
        inCentreRow += opposite.imageDensity[128 * 256 + column];
    EXPECT_EQ (inCentreRow, 240000u);

    // Left only: the right channel has no power, so the correlation is undefined (1.0); about 3 LU lost in mono.
    const auto leftOnly = measure ({ tone[0], silence });
    for (auto c : leftOnly.correlationHistory)
        EXPECT_EQ (c, 1.0f);
    EXPECT_EQ (leftOnly.negativeCorrelationSeconds, 0.0);
    EXPECT_NEAR (leftOnly.monoLossLu, 3.01, 0.02);
    // With the right channel silent, mid and side are both L / 2, so their energies match and the
    // ratio is 1.
    EXPECT_NEAR (leftOnly.sideToMidRatio, 1.0, 1e-9);
}

TEST_F (Driver, OnlyTheFirstTwoOfSixChannelsAreMeasured)
{
    testaudio::Channels six (6);
    // Channels 2 to 5 hold a constant 0.9; the sample peak of -20 dBFS is the 0.1 sine alone,
    // which shows they were not read.
    testaudio::appendSine (six, 48000, 4.0, 1000.0, 0.1);
    for (size_t c = 2; c < 6; ++c)
        for (auto& v : six[c])
            v = 0.9f;   // loud content on the others must not count
    const auto r = measure (six);
    EXPECT_TRUE (r.measured);
    EXPECT_FALSE (r.isMono);
    EXPECT_EQ (r.channelsMeasured, 2);
    EXPECT_NEAR (r.samplePeakMaxDbfs, -20.0, 0.01);

    const auto stereo = measure ({ six[0], six[1] });
    // The first two of six channels must give exactly the figures of the same two channels written
    // as a stereo file.
    EXPECT_EQ (r.integratedLufs, stereo.integratedLufs);
    EXPECT_EQ (r.truePeakLeftDbtp, stereo.truePeakLeftDbtp);
}

TEST_F (Driver, LowAndHighSampleRates)
{
    for (double rate : { 8000.0, 22050.0, 384000.0 })
    {
        testaudio::Channels ch (2);
        testaudio::appendSine (ch, rate, 3.25, 997.0, testaudio::dbToGain (-23.0));
        const auto r = measure (ch, rate);
        EXPECT_TRUE (r.measured) << rate;
        // The history count is the length divided by the block, rounded up; at 8000 Hz a block is
        // 800 samples, and 3.25 s, 26000 samples, gives 33 entries.
        const auto block = std::llround (rate * 0.1);
        expectEqualLengthHistories (r, (int) ((r.lengthInSamples + block - 1) / block));
        EXPECT_NEAR (r.integratedLufs, -23.0, 0.2) << rate;
        EXPECT_NEAR (r.truePeakLeftDbtp, -23.0, 0.2) << rate;
    }
}

TEST_F (Driver, OversLogNewHighestPeaksAboveTheThreshold)
{
    // Peaks of -0.2, -0.1 and -0.2 dB for a second each, then half a second at -12 dB. Only a new
    // highest peak above the threshold is logged: -0.2 at 0 s and -0.1 at 1 s, not the third
    // second.
    testaudio::Channels ch (2);
    testaudio::appendSine (ch, 48000, 1.0, 1000.0, testaudio::dbToGain (-0.2));
    testaudio::appendSine (ch, 48000, 1.0, 1000.0, testaudio::dbToGain (-0.1));
    testaudio::appendSine (ch, 48000, 1.0, 1000.0, testaudio::dbToGain (-0.2));
    testaudio::appendSine (ch, 48000, 0.5, 1000.0, testaudio::dbToGain (-12.0));

    const auto r = measure (ch, 48000.0, -0.3);
    ASSERT_EQ (r.truePeakOvers.size(), 2);
    EXPECT_EQ (r.truePeakOvers[0].first, 0.0);
    EXPECT_NEAR (r.truePeakOvers[0].second, -0.2, 0.01);
    EXPECT_DOUBLE_EQ (r.truePeakOvers[1].first, 1.0);
    EXPECT_NEAR (r.truePeakOvers[1].second, -0.1, 0.01);
    EXPECT_EQ (r.truePeakOvers[1].second, std::max (r.truePeakLeftDbtp, r.truePeakRightDbtp));

    // At -0.15 only the -0.1 dB second passes; at 0 dB nothing does.
    const auto higher = measure (ch, 48000.0, -0.15);
    ASSERT_EQ (higher.truePeakOvers.size(), 1);
    EXPECT_DOUBLE_EQ (higher.truePeakOvers[0].first, 1.0);
    EXPECT_EQ (measure (ch, 48000.0, 0.0).truePeakOvers.size(), 0);
}

TEST_F (Driver, WholeFileSamplePeakFromTheMiddle)
{
    testaudio::Channels ch (2);
    testaudio::appendSine (ch, 48000, 2.0, 500.0, 0.01);
    // One full-scale sample at 1.0 s on the right channel falls in block 48000 / 4800 = 10; the
    // last block reads only the 0.01 sine, -40 dBFS.
    ch[1][48000] = 1.0f;
    const auto r = measure (ch);
    EXPECT_EQ (r.samplePeakMaxDbfs, 0.0);
    EXPECT_EQ (r.samplePeakRightHistory[10], 0.0f);
    EXPECT_NEAR (r.samplePeakRightHistory.getLast(), -40.0, 0.01);
}

TEST_F (Driver, ProgressRisesToOneAndCanCancel)
{
    testaudio::Channels ch (2);
    // 1.05 s at 44100 Hz is 46305 samples, ten full 4410-sample blocks and a shorter eleventh,
    // hence eleven progress calls ending at 1.0.
    testaudio::appendNoise (ch, 44100, 1.05, 0.3, 7);

    std::vector<double> seen;
    const auto r = measure (ch, 44100.0, -0.3, [&] (double f) { seen.push_back (f); return true; });
    EXPECT_TRUE (r.measured);
    ASSERT_EQ (seen.size(), 11u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT (seen[i], seen[i - 1]);
    EXPECT_EQ (seen.back(), 1.0);

    int calls = 0;
    // The callback returns false on its third call, so measuring stops after the third block with
    // that block already in the histories.
    const auto stopped = measure (ch, 44100.0, -0.3, [&] (double) { return ++calls < 3; });
    EXPECT_FALSE (stopped.measured);
    EXPECT_EQ (stopped.errorText, "Cancelled.");
    expectEqualLengthHistories (stopped, 3);   // including the block just finished
    EXPECT_EQ (stopped.integratedLufs, -200.0);
    EXPECT_EQ (stopped.channelsMeasured, 2);
}

TEST_F (Driver, FilesAreOnlyRead)
{
    testaudio::Channels ch (2);
    testaudio::appendNoise (ch, 48000, 0.5, 0.5, 3);
    const auto file = temp.getFile ("readonly.wav");
    // The file is given an old modification time and made read-only, so a write or touch would
    // show in its bytes or its time, both compared after measuring.
    ASSERT_TRUE (testaudio::writeWav (file, ch, 48000.0, 24));
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2020, 1, 1, 12, 0)));
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);

    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));
    const auto modified = file.getLastModificationTime();

    const auto r = measureFile (file.getFullPathName(), formats, -0.3, {});
    EXPECT_TRUE (r.measured) << r.errorText;

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (before, after);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    // Write permission is given back so the temp folder can remove the file.
    chmod (file.getFullPathName().toRawUTF8(), 0644);
}
