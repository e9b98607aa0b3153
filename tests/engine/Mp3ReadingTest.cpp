// MP3 as encoders write it: every MPEG version's rates, read gapless (the encoder's delay and padding
// dropped), and damaged MP3s reported instead of measured as shorter files.

#include "engine/AudioFormats.h"
#include "engine/FfmpegAudioFormat.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    const juce::String couldNotRead ("Could not read this file. The format may not be supported.");
    const juce::String stoppedPartWay ("The file stopped part way through.");

    struct Mp3Case
    {
        const char* name;
        int rate;
    };

    // MPEG-1 layer III (1152 samples a frame), MPEG-2 (576) and MPEG-2.5 (576, 8 kHz and below).
    const Mp3Case cases[] = {
        { "Mpeg1At44100", 44100 }, { "Mpeg1At48000", 48000 }, { "Mpeg2At22050", 22050 },
        { "Mpeg2At24000", 24000 }, { "Mpeg2At16000", 16000 }, { "Mpeg25At8000", 8000 },
    };

    juce::String quoted (const juce::File& f) { return "'" + f.getFullPathName() + "'"; }

    class Mp3Reading : public ::testing::TestWithParam<Mp3Case>
    {
    protected:
        static void SetUpTestSuite()
        {
            folder = std::make_unique<testaudio::TempFolder>();
            hasLame = testaudio::run ("command -v lame >/dev/null") == 0;
        }

        static void TearDownTestSuite() { folder.reset(); }

        // A source at the case's rate, with an odd length no frame size divides, and its encoding by
        // LAME's usual VBR preset. (Its constant-bitrate mode lowers these signals by about 0.4 dB, as
        // FFmpeg's own decoding shows too: that would be the encoder's doing, not the reader's.)
        static std::pair<juce::File, juce::File> sourceAndMp3 (const Mp3Case& c)
        {
            testaudio::Channels ch (2);
            testaudio::appendSine (ch, c.rate, 0.8, 440.0, 0.3);
            testaudio::appendSine (ch, c.rate, 1.2, 1000.0, 0.1);
            testaudio::appendSine (ch, c.rate, 37.0 / c.rate, 300.0, 0.2);
            const auto wav = folder->getFile (juce::String (c.name) + ".wav");
            const auto mp3 = folder->getFile (juce::String (c.name) + ".mp3");
            EXPECT_TRUE (testaudio::writeWav (wav, ch, c.rate, 16));
            EXPECT_EQ (testaudio::run ("lame --quiet -V 2 " + quoted (wav) + " " + quoted (mp3)), 0);
            return { wav, mp3 };
        }

        void SetUp() override
        {
            if (! hasLame)
                GTEST_SKIP() << "lame is missing";
            registerAudioFormats (formats);
        }

        juce::AudioFormatManager formats;
        static inline std::unique_ptr<testaudio::TempFolder> folder;
        static inline bool hasLame = false;
    };

    void truncate (const juce::File& from, const juce::File& to, double keep)
    {
        juce::MemoryBlock data;
        from.loadFileAsData (data);
        to.replaceWithData (data.getData(), (size_t) ((double) data.getSize() * keep));
    }
}

TEST_P (Mp3Reading, MeasuresGaplessLikeItsSource)
{
    const auto [wav, mp3] = sourceAndMp3 (GetParam());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (mp3));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), FfmpegAudioFormat::formatName);
    EXPECT_EQ (reader->sampleRate, GetParam().rate);

    const auto source = measureFile (wav.getFullPathName(), formats, -0.3, {});
    const auto measured = measureFile (mp3.getFullPathName(), formats, -0.3, {});
    ASSERT_TRUE (source.measured) << source.errorText;
    ASSERT_TRUE (measured.measured) << measured.errorText;
    EXPECT_EQ (measured.lengthInSamples, source.lengthInSamples);
    EXPECT_EQ (measured.momentaryHistory.size(), source.momentaryHistory.size());
    EXPECT_NEAR (measured.integratedLufs, source.integratedLufs, 0.2);
    EXPECT_NEAR (measured.truePeakLeftDbtp, source.truePeakLeftDbtp, 0.5);
    // The first block holds the first tone, not the encoder's delay: its peak is the tone's.
    EXPECT_NEAR (measured.samplePeakLeftHistory[0], source.samplePeakLeftHistory[0], 0.5);
    std::cout << GetParam().name << ": " << measured.integratedLufs << " LUFS, source " << source.integratedLufs
              << "; " << measured.lengthInSamples << " samples\n";
}

TEST_P (Mp3Reading, CutOffFileStopsPartWayThrough)
{
    const auto mp3 = sourceAndMp3 (GetParam()).second;
    for (double keep : { 0.5, 0.8 })
    {
        const auto cut = folder->getFile ("cut-" + mp3.getFileName());
        truncate (mp3, cut, keep);
        const auto r = measureFile (cut.getFullPathName(), formats, -0.3, {});
        EXPECT_FALSE (r.measured) << keep;
        EXPECT_EQ (r.errorText, stoppedPartWay) << keep;
        EXPECT_GT (r.momentaryHistory.size(), 3) << keep; // what is there was measured up to the cut
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, Mp3Reading, ::testing::ValuesIn (cases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Mp3Files, RandomBytesAreNotAudio)
{
    testaudio::TempFolder folder;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    juce::Random random (77);
    for (int size : { 417, 4096, 100000 })
    {
        juce::MemoryBlock bytes ((size_t) size);
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) random.nextInt (256);
        const auto file = folder.getFile ("random.mp3");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        EXPECT_EQ (measureFile (file.getFullPathName(), formats, -0.3, {}).errorText, couldNotRead) << size;
    }
}

TEST (Mp3Files, WithoutAnInfoHeaderStillRead)
{
    // Without the header there is no stated length and no gapless information: the file is read as
    // the frames it holds, encoder delay and all.
    testaudio::TempFolder folder;
    testaudio::Channels ch (1);
    testaudio::appendSine (ch, 44100, 1.0, 440.0, 0.3);
    const auto wav = folder.getFile ("plain.wav"), mp3 = folder.getFile ("plain.mp3");
    ASSERT_TRUE (testaudio::writeWav (wav, ch, 44100, 16));
    if (testaudio::run ("ffmpeg -nostdin -v error -y -i " + quoted (wav) + " -c:a libmp3lame -write_xing 0 " + quoted (mp3)) != 0)
        GTEST_SKIP() << "ffmpeg has no libmp3lame";

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto r = measureFile (mp3.getFullPathName(), formats, -0.3, {});
    EXPECT_TRUE (r.measured) << r.errorText;
    EXPECT_GE (r.lengthInSamples, 44100);
    EXPECT_TRUE (r.isMono);
}

TEST_P (Mp3Reading, LargeTagInFrontIsSkipped)
{
    // Cover pictures make ID3 tags of megabytes, larger than FFmpeg's format probe looks at.
    const auto [wav, mp3] = sourceAndMp3 (GetParam());
    juce::MemoryBlock audio;
    mp3.loadFileAsData (audio);

    constexpr int payload = 3 << 20;
    juce::MemoryOutputStream tagged;
    const auto syncsafe = [&] (int size) {
        for (int shift = 21; shift >= 0; shift -= 7)
            tagged.writeByte ((char) ((size >> shift) & 0x7f));
    };
    tagged.write ("ID3\x03\x00\x00", 6);
    syncsafe (10 + 2 + payload);
    tagged.write ("PRIV", 4);
    tagged.writeIntBigEndian (2 + payload);
    tagged.writeShort (0);
    tagged.write ("x\0", 2);
    tagged.writeRepeatedByte (0x5a, payload);
    tagged.write (audio.getData(), audio.getSize());
    const auto file = folder->getFile ("tagged-" + mp3.getFileName());
    ASSERT_TRUE (file.replaceWithData (tagged.getData(), tagged.getDataSize()));

    const auto plain = measureFile (mp3.getFullPathName(), formats, -0.3, {});
    const auto withTag = measureFile (file.getFullPathName(), formats, -0.3, {});
    ASSERT_TRUE (withTag.measured) << withTag.errorText;
    EXPECT_EQ (withTag.lengthInSamples, plain.lengthInSamples);
    EXPECT_EQ (withTag.integratedLufs, plain.integratedLufs);
}
