// What the record of a wide file carries when every channel is measured: the layout, each channel's
// peaks and block peaks, overs over every channel naming the channel; the precise true peak in place
// of the 4x one; and a stereo file measured with the figures exactly as without them.

#include "engine/AudioFormats.h"
#include "engine/ChannelLayout.h"
#include "engine/MeasureFile.h"
#include "engine/MeterRules.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Set = juce::AudioChannelSet;
    // Every file here is written at this rate, so the burst written from sample 50400 starts at
    // 1.05 s and its 480 samples last 10 ms, ten periods of 1 kHz.
    constexpr double rate = 48000.0;

    // The tests compare a record's options with a fresh call of this, so it must build the same
    // options every time.
    MeasureFileOptions allChannels()
    {
        MeasureFileOptions o;
        o.channels = MeasureFileOptions::Channels::all;
        return o;
    }

    class AllChannelsRecord : public ::testing::Test
    {
    protected:
        // Registers the readers once per test, before any call of measure opens a file.
        AllChannelsRecord() { registerAudioFormats (formats); }

        // Passing a ChannelFigures to fill takes the path that gathers figures per channel; a
        // failed measurement is flagged with its error text but still returned, so later checks
        // run on the empty record.
        FileMeasurement measure (const juce::File& file, const MeasureFileOptions& options, double threshold = -0.3)
        {
            ChannelFigures figures;
            auto r = measureFileWithOptions (file.getFullPathName(), formats, threshold, {}, options, &figures);
            EXPECT_TRUE (r.measured) << r.errorText;
            return r;
        }

        // Quiet noise in every channel, and in channel `loud` a burst near full scale at 1.05 s.
        juce::File writeWithBurst (const char* name, const Set& layout, int loud)
        {
            // Each channel gets its own noise, seeded with 7 plus its index, so no two channels
            // carry the same signal.
            testaudio::Channels channels ((size_t) layout.size());
            for (size_t c = 0; c < channels.size(); ++c)
            {
                testaudio::Channels one (1);
                testaudio::appendNoise (one, rate, 3.0, 0.05, 7 + (juce::int64) c);
                channels[c] = one[0];
            }
            // A peak of 0.98 is about -0.18 dBFS, above the default threshold of -0.3, so only the
            // loud channel can make an over.
            for (int i = 0; i < 480; ++i)
                channels[(size_t) loud][(size_t) (50400 + i)] = (float) (0.98 * std::sin (2.0 * M_PI * 1000.0 * i / rate));
            const auto file = temp.getFile (name);
            // The layout is written into the file, so the reader can name the channels instead of
            // falling back on a count.
            EXPECT_TRUE (testaudio::writeWavWithLayout (file, channels, rate, layout));
            return file;
        }

        testaudio::TempFolder temp;
        juce::AudioFormatManager formats;
    };
}

// Layouts the code knows are named as such; any other count reads as the number of channels, as 5
// and 12 show.
TEST (ChannelLayoutNames, NameTheLayoutOrTheCount)
{
    Set sixZero;
    for (auto t : { Set::left, Set::right, Set::centre, Set::centreSurround, Set::leftSurroundSide, Set::rightSurroundSide })
        sixZero.addChannel (t);
    const std::pair<ChannelLayout, const char*> cases[] {
        { ChannelLayout::commonOrder (6), "5.1" },
        { ChannelLayout::commonOrder (8), "7.1" },
        { ChannelLayout::fromChannelSet (Set::quadraphonic(), 4, ChannelLayout::Source::file), "4.0" },
        { ChannelLayout::fromChannelSet (sixZero, 6, ChannelLayout::Source::file), "6.0" },
        { ChannelLayout::commonOrder (5), "5 ch" },
        { ChannelLayout::commonOrder (12), "12 ch" },
    };
    for (auto& [layout, name] : cases)
        EXPECT_EQ (layout.layoutName(), name);
}

TEST_F (AllChannelsRecord, AnOverOnlyInTheCentreIsLoggedAndNamed)
{
    // In the 5.1 order L R C LFE Ls Rs, index 2 is the centre.
    const auto file = writeWithBurst ("centre.wav", Set::create5point1(), 2);
    const auto r = measure (file, allChannels());

    EXPECT_EQ (meterrules::channelsText (r), "5.1");
    EXPECT_EQ (meterrules::measuredAsText (r), "5.1, all channels, ITU-R BS.1770-5 weights");
    EXPECT_EQ (r.channelsMeasured, 6);
    EXPECT_TRUE (r.measuresAllChannels());
    EXPECT_TRUE (r.options == allChannels());

    // The front pair stays quiet; the file's true peak is the centre's, and every over is its.
    EXPECT_LT (r.truePeakLeftDbtp - meterrules::truePeak (r), -10.0);
    EXPECT_LT (r.truePeakRightDbtp - meterrules::truePeak (r), -10.0);
    EXPECT_GT (meterrules::truePeak (r), -0.3);
    EXPECT_EQ (meterrules::loudestChannel (r), 2);
    EXPECT_EQ (meterrules::channelName (r, meterrules::loudestChannel (r)), "C");
    EXPECT_EQ (meterrules::truePeak (r), meterrules::channelTruePeak (r, 2));
    ASSERT_GE (r.truePeakOvers.size(), 1);
    ASSERT_EQ (r.truePeakOverChannels.size(), r.truePeakOvers.size());
    for (int i = 0; i < r.truePeakOvers.size(); ++i)
    {
        EXPECT_EQ (r.truePeakOverChannels[i], 2);
        // Each over is placed at the start of the 100 ms block holding it: the burst at 1.05 s
        // lies in the block from 1.0 to 1.1 s.
        EXPECT_NEAR (r.truePeakOvers[i].first, 1.0, 1e-9);
    }

    // One block-peak history per channel, beside the others; the running all-channel true peak ends
    // at the file's.
    ASSERT_EQ (r.channelPeakHistories.size(), 6u);
    // Each history has one entry per 100 ms block, as the momentary history does.
    for (auto& history : r.channelPeakHistories)
        EXPECT_EQ (history.size(), r.momentaryHistory.size());
    EXPECT_EQ (r.channelPeakHistories[0], r.samplePeakLeftHistory);
    EXPECT_EQ (r.channelPeakHistories[1], r.samplePeakRightHistory);
    // Block 10 covers samples 48000 to 52799, which hold the whole burst. At 48 samples per
    // period, sample 12 of the burst lands on the sine's crest, so the block peak is 20 log10
    // 0.98.
    EXPECT_NEAR (r.channelPeakHistories[2][10], 20.0 * std::log10 (0.98), 0.01);
    EXPECT_EQ (r.allChannelsTruePeakHistory.size(), r.momentaryHistory.size());
    EXPECT_EQ ((double) r.allChannelsTruePeakHistory.getLast(), meterrules::truePeak (r));
    // Block 9 ends before the burst, so the running all-channel peak there is still the noise's.
    EXPECT_LT (r.allChannelsTruePeakHistory[9], -10.0);

    // The first two only: no over, and the record says how it was taken.
    const auto firstTwo = measure (file, {});
    EXPECT_EQ (firstTwo.truePeakOvers.size(), 0);
    EXPECT_EQ (meterrules::channelsText (firstTwo), "5.1");
    EXPECT_EQ (meterrules::measuredAsText (firstTwo), "5.1, first two channels only");
    EXPECT_FALSE (firstTwo.measuresAllChannels());
}

TEST_F (AllChannelsRecord, SevenOneNamesItsLayoutAndEveryChannel)
{
    Set sevenOne;
    // Channels listed in the common 7.1 order; the burst goes into index 7, the last of them.
    for (auto t : { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround,
                    Set::leftSurroundSide, Set::rightSurroundSide })
        sevenOne.addChannel (t);
    const auto r = measure (writeWithBurst ("seven.wav", sevenOne, 7), allChannels());
    EXPECT_EQ (meterrules::channelsText (r), "7.1");
    ASSERT_EQ (r.channelPeakHistories.size(), 8u);
    ASSERT_GE (r.truePeakOvers.size(), 1);
    EXPECT_EQ (meterrules::channelName (r, r.truePeakOverChannels.getLast()), "Rss");
}

// Two channels are already all the channels, so asking for every channel must change no figure and
// must not mark the record as measuring all channels.
TEST_F (AllChannelsRecord, AStereoFileWithItsFiguresIsTheSameRecord)
{
    testaudio::Channels pair (2);
    testaudio::appendNoise (pair, rate, 2.0, 0.9, 3);
    const auto file = temp.getFile ("stereo.wav");
    ASSERT_TRUE (testaudio::writeWav (file, pair, rate));

    // Measured without figures, as the baseline every field below is checked against.
    const auto plain = measureFile (file.getFullPathName(), formats, -0.3, {});
    const auto withFigures = measure (file, allChannels());
    EXPECT_EQ (meterrules::channelsText (withFigures), "St");
    EXPECT_EQ (meterrules::measuredAsText (withFigures), "");
    EXPECT_FALSE (withFigures.measuresAllChannels());
    EXPECT_EQ (withFigures.integratedLufs, plain.integratedLufs);
    EXPECT_EQ (withFigures.loudnessRangeLu, plain.loudnessRangeLu);
    EXPECT_EQ (withFigures.truePeakLeftDbtp, plain.truePeakLeftDbtp);
    EXPECT_EQ (withFigures.truePeakRightDbtp, plain.truePeakRightDbtp);
    EXPECT_EQ (withFigures.samplePeakMaxDbfs, plain.samplePeakMaxDbfs);
    EXPECT_EQ (withFigures.monoLossLu, plain.monoLossLu);
    EXPECT_EQ (withFigures.momentaryHistory, plain.momentaryHistory);
    EXPECT_EQ (withFigures.shortTermHistory, plain.shortTermHistory);
    EXPECT_EQ (withFigures.truePeakLeftHistory, plain.truePeakLeftHistory);
    EXPECT_EQ (withFigures.truePeakOvers, plain.truePeakOvers);
    EXPECT_EQ (withFigures.truePeakOverChannels, plain.truePeakOverChannels);
    EXPECT_EQ (meterrules::truePeak (withFigures), meterrules::truePeak (plain));
}

TEST_F (AllChannelsRecord, ThePreciseTruePeakReplacesTheFourTimesOneInTheRecord)
{
    // A burst close to half the rate, where the standard's 4x interpolation reads low.
    const auto file = temp.getFile ("near-nyquist.wav");
    ASSERT_TRUE (testaudio::writeWav (file, testaudio::nearNyquistBurst(), rate));

    MeasureFileOptions precise = allChannels();
    precise.preciseInRecord = true;
    // A threshold of 0 dBTP keeps the over logic out of the way while the two peak readings are
    // compared.
    const auto fourTimes = measure (file, allChannels(), 0.0);
    const auto preciseOnce = measure (file, precise, 0.0);
    const auto low = fourTimes.truePeakLeftDbtp, high = preciseOnce.truePeakLeftDbtp;
    std::printf ("burst near half the rate: 4x %.3f dBTP, precise %.3f dBTP\n", low, high);
    // The precise reading must beat the 4x one by at least 0.05 dB, or the threshold below could
    // not sit between them.
    ASSERT_GT (high, low + 0.05);
    EXPECT_NEAR (high, preciseOnce.channelFigures.channels[0].preciseTruePeakDbtp, 1e-5);
    // Compared as floats because the channel figure and the record's figure may be stored at
    // different precisions.
    EXPECT_EQ ((float) preciseOnce.channelFigures.channels[0].truePeakDbtp, (float) low);   // the 4x figure kept beside

    // A threshold between the two: one over with the precise peak, none with the 4x one.
    const auto threshold = (low + high) / 2.0;
    const auto withFourTimes = measure (file, allChannels(), threshold);
    const auto withPrecise = measure (file, precise, threshold);
    EXPECT_EQ (withFourTimes.truePeakOvers.size(), 0);
    ASSERT_EQ (withPrecise.truePeakOvers.size(), 1);
    EXPECT_NEAR (withPrecise.truePeakOvers[0].second, high, 1e-5);
    EXPECT_LE (withPrecise.truePeakOvers[0].first, 1.1 + 1e-9);   // within a block of the burst at 1.05 s
    // The running history's last entry must be the precise figure too, not the 4x one.
    EXPECT_EQ ((double) withPrecise.truePeakLeftHistory.getLast(), withPrecise.truePeakLeftDbtp);
    EXPECT_GT (meterrules::truePeak (withPrecise), threshold);
    EXPECT_LT (meterrules::truePeak (withFourTimes), threshold);
    EXPECT_EQ (meterrules::measuredAsText (withPrecise), "precise true peak");
}
