// Files of more than two channels measured whole: every channel weighted by where it plays, the layout
// taken from the file, the format or the common order; and a mono file measured as dual mono.

#include "engine/AudioFormats.h"
#include "engine/ChannelLayout.h"
#include "engine/MeasureFile.h"
#include "engine/MeterEngine.h"
#include "support/MeasuredFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Set = juce::AudioChannelSet;

    constexpr double rate = 48000.0;
    constexpr double seconds = 5.0;

    // One-pole filters, enough to give noise a colour.
    struct OnePole
    {
        double a, y = 0.0;
        OnePole (double cutoff) : a (1.0 - std::exp (-2.0 * M_PI * cutoff / rate)) {}
        double low (double x) { return y += a * (x - y); }
        double high (double x) { return x - low (x); }
    };

    std::vector<float> speechLike (juce::int64 seed)
    {
        // Band-passed noise in syllables of about 4 per second, with a pause every second and a half.
        juce::Random random (seed);
        OnePole highPass (300.0), lowPass (3000.0);
        std::vector<float> out ((size_t) (rate * seconds));
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto t = (double) i / rate;
            const auto syllable = std::pow (std::max (0.0, std::sin (2.0 * M_PI * 4.1 * t)), 2.0);
            const auto pause = std::fmod (t, 1.5) > 1.2 ? 0.0 : 1.0;
            out[i] = (float) (0.6 * syllable * pause * lowPass.low (highPass.high (random.nextDouble() * 2.0 - 1.0)));
        }
        return out;
    }

    std::vector<float> musicLike (juce::int64 seed, double gain)
    {
        // A chord with a slow swell over softened noise.
        juce::Random random (seed);
        OnePole soften (2000.0);
        std::vector<float> out ((size_t) (rate * seconds));
        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto t = (double) i / rate;
            double chord = 0.0;
            for (double f : { 220.0, 277.2, 329.6, 440.0 })
                chord += std::sin (2.0 * M_PI * f * t + (double) seed);
            const auto swell = 0.6 + 0.4 * std::sin (2.0 * M_PI * 0.3 * t);
            out[i] = (float) (gain * swell * (0.08 * chord + 0.5 * soften.low (random.nextDouble() * 2.0 - 1.0)));
        }
        return out;
    }

    std::vector<float> tone (double frequency, double amplitude)
    {
        testaudio::Channels one (1);
        testaudio::appendSine (one, rate, seconds, frequency, amplitude);
        return one[0];
    }

    // L R C LFE Ls Rs, each carrying something else: music in L and R, speech in C, a loud LFE,
    // quieter surrounds.
    testaudio::Channels fiveOne (double lfeAmplitude)
    {
        return { musicLike (1, 1.0), musicLike (2, 1.0), speechLike (3), tone (50.0, lfeAmplitude),
                 musicLike (4, 0.35), musicLike (5, 0.3) };
    }

    const Set fiveOneLayout = Set::create5point1();
    const Set sevenOneLayout = [] {
        Set s;   // FL FR FC LFE BL BR SL SR, as WAV and FFmpeg lay out 7.1
        for (auto t : { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround,
                        Set::leftSurroundSide, Set::rightSurroundSide })
            s.addChannel (t);
        return s;
    }();

    // BS.1770's integrated loudness worked out directly from the weights, without histograms: each
    // channel K-weighted, the weighted mean squares summed over 400 ms blocks every 100 ms, the
    // absolute gate at -70 LUFS, the relative one 10 LU below the blocks that pass it.
    double directIntegrated (const testaudio::Channels& channels, const std::vector<double>& weights)
    {
        MeterEngine::Biquad shelf, highPass;
        MeterEngine::kWeighting (rate, shelf, highPass);
        const auto step = (size_t) std::llround (rate * 0.1);
        std::vector<double> power (channels[0].size() / step, 0.0);
        for (size_t c = 0; c < channels.size(); ++c)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0, u1 = 0, u2 = 0, z1 = 0, z2 = 0;
            for (size_t i = 0; i < power.size() * step; ++i)
            {
                const double x = channels[c][i];
                const auto y = shelf.b0 * x + shelf.b1 * x1 + shelf.b2 * x2 - shelf.a1 * y1 - shelf.a2 * y2;
                x2 = x1; x1 = x; y2 = y1; y1 = y;
                const auto z = highPass.b0 * y + highPass.b1 * u1 + highPass.b2 * u2 - highPass.a1 * z1 - highPass.a2 * z2;
                u2 = u1; u1 = y; z2 = z1; z1 = z;
                power[i / step] += weights[c] * z * z / (double) step;
            }
        }

        const auto loudness = [] (double p) { return -0.691 + 10.0 * std::log10 (p); };
        std::vector<double> blocks;
        for (size_t b = 3; b < power.size(); ++b)
            blocks.push_back ((power[b - 3] + power[b - 2] + power[b - 1] + power[b]) / 4.0);
        const auto gatedMean = [&] (double gate) {
            double sum = 0.0;
            int count = 0;
            for (auto p : blocks)
                if (p > 0.0 && loudness (p) > gate)
                    sum += p, ++count;
            return sum / count;
        };
        return loudness (gatedMean (loudness (gatedMean (-70.0)) - 10.0));
    }

    // FFmpeg's loudness filter on the same file: its integrated loudness at the end, or NaN without ffmpeg.
    double ffmpegIntegrated (const juce::File& file)
    {
        const auto log = file.getSiblingFile (file.getFileNameWithoutExtension() + "-r128.txt");
        const auto status = testaudio::run ("ffmpeg -nostdin -nostats -hide_banner -v error -i '" + file.getFullPathName()
                                            + "' -filter_complex \"ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I:file='"
                                            + log.getFullPathName() + "'\" -f null - 2>/dev/null");
        const auto text = log.loadFileAsString();
        log.deleteFile();
        if (status != 0 || ! text.contains ("lavfi.r128.I="))
            return std::nan ("");
        return text.fromLastOccurrenceOf ("lavfi.r128.I=", false, false).getDoubleValue();
    }

    bool haveFfmpeg() { return testaudio::run ("command -v ffmpeg >/dev/null") == 0; }

    class Surround : public ::testing::Test
    {
    protected:
        Surround() { registerAudioFormats (formats); }

        MeasuredFile measure (const juce::File& file, MeasureFileOptions options = { MeasureFileOptions::Channels::all })
        {
            auto m = MeasuredFile::of (file, formats, options);
            EXPECT_TRUE (m.record.measured) << file.getFileName() << ": " << m.record.errorText;
            return m;
        }

        MeasuredFile measure (const testaudio::Channels& channels, const Set& layout,
                          MeasureFileOptions options = { MeasureFileOptions::Channels::all })
        {
            const auto file = temp.getFile ("programme.wav");
            EXPECT_TRUE (testaudio::writeWavWithLayout (file, channels, rate, layout));
            return measure (file, options);
        }

        static juce::StringArray names (const ChannelFigures& f)
        {
            juce::StringArray n;
            for (auto& c : f.channels)
                n.add (c.name);
            return n;
        }

        testaudio::TempFolder temp;
        juce::AudioFormatManager formats;
    };
}

TEST_F (Surround, FiveOneAgreesWithFfmpegAndLeavesTheLfeOut)
{
    const auto file = temp.getFile ("five-one.wav");
    const auto programme = fiveOne (0.7);
    ASSERT_TRUE (testaudio::writeWavWithLayout (file, programme, rate, fiveOneLayout));
    const auto all = measure (file);
    const auto direct = directIntegrated (programme, { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 });
    EXPECT_NEAR (all.record.integratedLufs, direct, 0.1);

    EXPECT_EQ (all.record.channelsMeasured, 6);
    EXPECT_EQ (names (all.figures).joinIntoString (" "), "L R C LFE Ls Rs");
    EXPECT_EQ (all.figures.layoutSource, "file");
    const double expectedWeights[] = { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 };
    for (size_t c = 0; c < 6; ++c)
        EXPECT_EQ (all.figures.channels[c].weight, expectedWeights[c]) << c;

    // The loud LFE holds the largest sample and true peak; the record's whole-file sample peak is it.
    EXPECT_NEAR (all.figures.channels[3].samplePeakDbfs, 20.0 * std::log10 (0.7), 0.01);
    EXPECT_EQ (all.record.samplePeakMaxDbfs, all.figures.samplePeakDbfs());
    EXPECT_EQ ((float) all.figures.truePeakDbtp(), (float) all.figures.channels[3].truePeakDbtp);

    // The first two channels' figures are the window's.
    const auto firstTwo = measure (file, {});
    EXPECT_EQ (firstTwo.record.channelsMeasured, 2);
    EXPECT_EQ (all.record.truePeakLeftDbtp, firstTwo.record.truePeakLeftDbtp);
    EXPECT_EQ (all.record.monoLossLu, firstTwo.record.monoLossLu);
    EXPECT_EQ (all.record.samplePeakLeftHistory, firstTwo.record.samplePeakLeftHistory);
    EXPECT_GT (all.record.integratedLufs, firstTwo.record.integratedLufs + 0.5);   // speech and surrounds add

    // The LFE's level changes no loudness figure, to the last bit.
    const auto quietLfe = measure (fiveOne (0.05), fiveOneLayout);
    EXPECT_EQ (quietLfe.record.integratedLufs, all.record.integratedLufs);
    EXPECT_EQ (quietLfe.record.loudnessRangeLu, all.record.loudnessRangeLu);
    EXPECT_EQ (quietLfe.record.momentaryHistory, all.record.momentaryHistory);
    EXPECT_EQ (quietLfe.record.shortTermHistory, all.record.shortTermHistory);
    EXPECT_LT (quietLfe.figures.channels[3].samplePeakDbfs, all.figures.channels[3].samplePeakDbfs - 20.0);

    if (! haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is missing: only the loudness worked out directly was compared";
    const auto theirs = ffmpegIntegrated (file);
    std::printf ("5.1 (L R C LFE Ls Rs): integrated %.3f LUFS, FFmpeg ebur128 %.3f LUFS, worked out directly %.3f LUFS;"
                 " first two channels only %.3f LUFS\n", all.record.integratedLufs, theirs, direct, firstTwo.record.integratedLufs);
    EXPECT_NEAR (all.record.integratedLufs, theirs, 0.1);
}

TEST_F (Surround, EachPositionWeighsAsBs1770Says)
{
    // The same noise in one channel at a time: front and centre alike, a surround 1.41 times the
    // power (+1.49 dB), the LFE nothing. The histogram's 0.01 LU bins allow a hundredth either way.
    testaudio::Channels noise (1);
    testaudio::appendNoise (noise, rate, 4.0, 0.3, 21);
    const std::vector<float> silence (noise[0].size(), 0.0f);

    const auto onlyIn = [&] (int channel) {
        testaudio::Channels six (6, silence);
        six[(size_t) channel] = noise[0];
        return measure (six, fiveOneLayout).record.integratedLufs;
    };
    const auto left = onlyIn (0), centre = onlyIn (2), lfe = onlyIn (3), surround = onlyIn (4);
    EXPECT_NEAR (centre, left, 0.011);
    EXPECT_NEAR (surround - left, 10.0 * std::log10 (1.41), 0.011);
    EXPECT_EQ (lfe, -200.0);

    // Sound in L and R only: exactly what the stereo pair reads.
    testaudio::Channels six (6, silence);
    testaudio::Channels pair (2);
    testaudio::appendNoise (pair, rate, 4.0, 0.2, 22);
    six[0] = pair[0];
    six[1] = pair[1];
    const auto wide = measure (six, fiveOneLayout).record;
    const auto file = temp.getFile ("pair.wav");
    ASSERT_TRUE (testaudio::writeWav (file, pair, rate));
    const auto stereo = measure (file).record;
    EXPECT_EQ (wide.integratedLufs, stereo.integratedLufs);
    EXPECT_EQ (wide.momentaryHistory, stereo.momentaryHistory);
    EXPECT_EQ (wide.loudnessRangeLu, stereo.loudnessRangeLu);
}

TEST_F (Surround, SevenOneAndALayoutThatIsNotFiveOne)
{
    // 7.1: the side and the back pairs are all surrounds.
    testaudio::Channels eight { musicLike (1, 1.0), musicLike (2, 1.0), speechLike (3), tone (40.0, 0.8),
                                musicLike (4, 0.4), musicLike (5, 0.4), musicLike (6, 0.5), musicLike (7, 0.5) };
    const auto sevenFile = temp.getFile ("seven-one.wav");
    ASSERT_TRUE (testaudio::writeWavWithLayout (sevenFile, eight, rate, sevenOneLayout));
    const auto seven = measure (sevenFile);
    EXPECT_NEAR (seven.record.integratedLufs, directIntegrated (eight, { 1, 1, 1, 0, 1.41, 1.41, 1.41, 1.41 }), 0.1);
    EXPECT_EQ (seven.record.channelsMeasured, 8);
    EXPECT_EQ (names (seven.figures).joinIntoString (" "), "L R C LFE Ls Rs Lss Rss");
    for (size_t c = 4; c < 8; ++c)
        EXPECT_EQ (seven.figures.channels[c].weight, 1.41);

    // Six channels whose mask says L R C Cs Lss Rss (6.0): the fourth is a back centre, not an LFE,
    // and counts. Without the mask the same samples are read in the common 5.1 order.
    testaudio::Channels six { musicLike (1, 0.5), musicLike (2, 0.5), speechLike (3), musicLike (8, 1.0),
                              musicLike (4, 0.4), musicLike (5, 0.4) };
    Set sixZero;
    for (auto t : { Set::left, Set::right, Set::centre, Set::centreSurround, Set::leftSurroundSide, Set::rightSurroundSide })
        sixZero.addChannel (t);
    const auto sixFile = temp.getFile ("six-zero.wav");
    ASSERT_TRUE (testaudio::writeWavWithLayout (sixFile, six, rate, sixZero));
    const auto masked = measure (sixFile);
    EXPECT_NEAR (masked.record.integratedLufs, directIntegrated (six, { 1, 1, 1, 1.41, 1.41, 1.41 }), 0.1);
    EXPECT_EQ (names (masked.figures).joinIntoString (" "), "L R C Cs Lss Rss");
    EXPECT_EQ (masked.figures.channels[3].weight, 1.41);
    EXPECT_EQ (masked.figures.layoutSource, "file");

    const auto unmasked = measure (six, Set::discreteChannels (6));
    EXPECT_EQ (unmasked.figures.layoutSource, "common order");
    EXPECT_EQ (unmasked.figures.channels[3].name, "LFE");
    EXPECT_GT (masked.record.integratedLufs, unmasked.record.integratedLufs + 1.0);

    if (! haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is missing";
    const auto theirsSeven = ffmpegIntegrated (sevenFile), theirsSix = ffmpegIntegrated (sixFile);
    std::printf ("7.1: integrated %.3f LUFS, FFmpeg %.3f; 6.0 (L R C Cs Lss Rss): %.3f LUFS, FFmpeg %.3f\n",
                 seven.record.integratedLufs, theirsSeven, masked.record.integratedLufs, theirsSix);
    EXPECT_NEAR (seven.record.integratedLufs, theirsSeven, 0.1);
    EXPECT_NEAR (masked.record.integratedLufs, theirsSix, 0.1);
}

TEST_F (Surround, LayoutsFromFfmpegAndFromTheFormatsOwnOrder)
{
    if (! haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is missing";

    const auto wav = temp.getFile ("source.wav");
    ASSERT_TRUE (testaudio::writeWavWithLayout (wav, fiveOne (0.9), rate, fiveOneLayout));
    const auto reference = measure (wav);
    const auto convert = [&] (const char* name, const juce::String& codec) {
        const auto out = temp.getFile (name);
        EXPECT_EQ (testaudio::run ("ffmpeg -nostdin -v error -y -i '" + wav.getFullPathName() + "' " + codec + " '"
                                   + out.getFullPathName() + "'"), 0) << name;
        return out;
    };

    // WavPack and Ogg Vorbis through FFmpeg (the layout it reports: Vorbis stores L C R Ls Rs LFE,
    // the LFE last where the common order has a surround, and its decoder puts them in its own
    // order), FLAC in its own order.
    struct Case { const char* name; const char* codec; const char* names; const char* source; double tolerance; };
    const Case cases[] = {
        { "five-one.wv", "-c:a wavpack", "L R C LFE Ls Rs", "file", 1e-4 },
        { "five-one.flac", "-c:a flac -sample_fmt s32", "L R C LFE Ls Rs", "format order", 1e-3 },
        { "five-one.ogg", "-c:a libvorbis -q:a 8", "L R C LFE Ls Rs", "file", 0.2 },
    };
    for (const auto& c : cases)
    {
        const auto m = measure (convert (c.name, c.codec));
        EXPECT_EQ (names (m.figures).joinIntoString (" "), c.names) << c.name;
        EXPECT_EQ (m.figures.layoutSource, c.source) << c.name;
        EXPECT_NEAR (m.record.integratedLufs, reference.record.integratedLufs, c.tolerance) << c.name;
    }
}

TEST_F (Surround, DualMonoEqualsTheSameSignalAsIdenticalStereo)
{
    const auto speech = speechLike (9);
    const auto monoFile = temp.getFile ("mono.wav"), stereoFile = temp.getFile ("stereo.wav");
    ASSERT_TRUE (testaudio::writeWav (monoFile, { speech }, rate));
    ASSERT_TRUE (testaudio::writeWav (stereoFile, { speech, speech }, rate));

    MeasureFileOptions dualMono;
    dualMono.dualMono = true;
    const auto dual = measure (monoFile, dualMono);
    const auto plain = measure (monoFile, {});
    const auto stereo = measure (stereoFile, {});

    EXPECT_TRUE (dual.figures.dualMono);
    EXPECT_FALSE (plain.figures.dualMono);
    EXPECT_TRUE (dual.record.isMono);
    EXPECT_NEAR (dual.record.integratedLufs, stereo.record.integratedLufs, 0.01);
    EXPECT_NEAR (dual.record.loudnessRangeLu, stereo.record.loudnessRangeLu, 0.01);
    EXPECT_NEAR (dual.record.integratedLufs - plain.record.integratedLufs, 3.01, 0.02);
    for (int i = 0; i < dual.record.momentaryHistory.size(); ++i)
        EXPECT_NEAR (dual.record.momentaryHistory[i], stereo.record.momentaryHistory[i], 0.01) << i;

    // Peaks are the channel's own.
    EXPECT_EQ (dual.record.truePeakLeftDbtp, plain.record.truePeakLeftDbtp);
    EXPECT_EQ (dual.record.truePeakRightDbtp, plain.record.truePeakRightDbtp);
    EXPECT_EQ (dual.record.samplePeakMaxDbfs, plain.record.samplePeakMaxDbfs);

    // A file of two channels is not changed by it.
    const auto stereoDual = measure (stereoFile, dualMono);
    EXPECT_FALSE (stereoDual.figures.dualMono);
    EXPECT_EQ (stereoDual.record.integratedLufs, stereo.record.integratedLufs);
}

TEST_F (Surround, WideAndDegenerateFiles)
{
    // 32 channels with no mask: no layout is known, so every channel counts fully. The same noise in
    // each reads 10 log10 32 = 15.05 dB above one channel of it.
    testaudio::Channels one (1);
    testaudio::appendNoise (one, rate, 1.0, 0.1, 5);
    const testaudio::Channels thirtyTwo (32, one[0]);
    const auto wide = measure (thirtyTwo, Set::discreteChannels (32));
    const auto single = measure (one, Set::mono());
    EXPECT_EQ (wide.record.channelsMeasured, 32);
    EXPECT_EQ (wide.figures.layoutSource, "unknown");
    EXPECT_EQ (wide.figures.channels.back().name, "Ch32");
    EXPECT_EQ (wide.figures.channels.back().weight, 1.0);
    EXPECT_NEAR (wide.record.integratedLufs - single.record.integratedLufs, 10.0 * std::log10 (32.0), 0.02);

    // Past 128 unplaced channels the framework numbers them beyond what its channel type holds: a
    // layout of 200 of them is still read as 200 channels of unknown place.
    const auto twoHundred = ChannelLayout::fromChannelSet (Set::discreteChannels (200), 200, ChannelLayout::Source::file);
    ASSERT_EQ (twoHundred.size(), 200);
    EXPECT_EQ (twoHundred.source(), ChannelLayout::Source::unknown);
    EXPECT_EQ (twoHundred.name (199), "Ch200");
    EXPECT_EQ (twoHundred.weight (199), 1.0);

    // Five channels without a mask: unknown too, measured at weight 1.0 each.
    const auto five = measure (testaudio::Channels (5, one[0]), Set::discreteChannels (5));
    EXPECT_EQ (five.figures.layoutSource, "unknown");
    EXPECT_NEAR (five.record.integratedLufs - single.record.integratedLufs, 10.0 * std::log10 (5.0), 0.02);

    // A 5.1 file one sample long: one block, no loudness, the sample's peaks.
    testaudio::Channels blip (6, std::vector<float> (1, 0.0f));
    blip[2][0] = 0.5f;
    const auto tiny = measure (blip, fiveOneLayout);
    EXPECT_EQ (tiny.record.momentaryHistory.size(), 1);
    EXPECT_EQ (tiny.record.integratedLufs, -200.0);
    EXPECT_NEAR (tiny.figures.channels[2].samplePeakDbfs, -6.02, 0.01);
    EXPECT_EQ (tiny.figures.channels[0].samplePeakDbfs, -200.0);
    EXPECT_NEAR (tiny.record.samplePeakMaxDbfs, -6.02, 0.01);
}
