#include "engine/AudioFormats.h"
#include "engine/FfmpegAudioFormat.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

// Fixtures are encoded by the ffmpeg command from one generated source, so the reader is checked
// against FFmpeg's own decoding of the same files.
namespace
{
    using testaudio::Channels;

    constexpr double rate = 48000.0;

    struct Encoding
    {
        const char* name;
        const char* file;
        const char* ffmpegArgs;
        bool lossless;
        bool statesLength;   // the container states the exact length: the source's is expected
    };

    const Encoding encodings[] = {
        // Windows Media states no exact length, nor do MP3s as the ffmpeg command writes them (their
        // header's padding is not the encoder's): their length is what FFmpeg's decoding gives.
        { "Wma", "wma.wma", "-c:a wmav2 -b:a 128k", false, false },
        // Without noise substitution: its noise comes from the decoder's random generator, which a
        // seek does not rewind, so noise-filled bands would differ between two reads of one place.
        // The movie timescale at the sample rate, so that the edit list can state the exact length
        // (the default, milliseconds, rounds it; see AacEndsWhereItsEditListEnds).
        { "Aac", "aac.m4a", "-c:a aac -b:a 192k -aac_pns 0 -movie_timescale 48000", false, true },
        { "Alac", "alac.m4a", "-c:a alac", true, true },
        { "Opus", "opus.opus", "-c:a libopus -b:a 128k", false, true },
        { "WavPack", "wavpack.wv", "-c:a wavpack", true, true },
        { "Mp3", "mp3.mp3", "-c:a libmp3lame -q:a 2", false, false },
        { "Vorbis", "vorbis.ogg", "-c:a libvorbis -q:a 5", false, true },
    };

    juce::String quoted (const juce::File& f) { return "'" + f.getFullPathName() + "'"; }

    bool encode (const juce::File& source, const juce::File& dest, const juce::String& args)
    {
        return testaudio::run ("ffmpeg -nostdin -v error -y -i " + quoted (source) + " " + args + " "
                               + quoted (dest)) == 0;
    }

    // FFmpeg's own decoding as 32-bit float, split into channels.
    Channels decodeWithFfmpeg (const juce::File& file, int numChannels, const testaudio::TempFolder& folder)
    {
        const auto raw = folder.getFile (file.getFileName() + ".raw");
        if (testaudio::run ("ffmpeg -nostdin -v error -y -i " + quoted (file) + " -f f32le " + quoted (raw)) != 0)
            return {};
        juce::MemoryBlock data;
        raw.loadFileAsData (data);
        const auto* samples = static_cast<const float*> (data.getData());
        const auto frames = data.getSize() / sizeof (float) / (size_t) numChannels;
        Channels out ((size_t) numChannels, std::vector<float> (frames));
        for (size_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                out[(size_t) ch][i] = samples[i * (size_t) numChannels + (size_t) ch];
        return out;
    }

    // Reads [start, start + count) in blocks of `block`; empty on a failed read.
    Channels readRange (juce::AudioFormatReader& reader, juce::int64 start, juce::int64 count, int block = 4800)
    {
        Channels out (reader.numChannels, std::vector<float> ((size_t) count));
        juce::AudioBuffer<float> buffer ((int) reader.numChannels, block);
        for (juce::int64 done = 0; done < count;)
        {
            const auto n = (int) std::min<juce::int64> (block, count - done);
            if (! reader.read (&buffer, 0, n, start + done, true, true))
                return {};
            for (size_t ch = 0; ch < out.size(); ++ch)
                std::copy_n (buffer.getReadPointer ((int) ch), n, out[ch].begin() + done);
            done += n;
        }
        return out;
    }

    float maxDifference (const Channels& a, const Channels& b, size_t offsetInB = 0)
    {
        float worst = 0.0f;
        for (size_t ch = 0; ch < a.size(); ++ch)
            for (size_t i = 0; i < a[ch].size(); ++i)
                worst = std::max (worst, std::abs (a[ch][i] - b[ch][offsetInB + i]));
        return worst;
    }

    std::unique_ptr<juce::AudioFormatReader> openWith (juce::AudioFormatManager& manager, const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
    }

    class FfmpegFixtures : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            folder = std::make_unique<testaudio::TempFolder>();
            // A tone then noise, different in the two channels, at levels a meter cares about; an odd
            // length, so that no codec's frame size divides it and the end needs trimming. The noise
            // is smoothed: lossy codecs drop the top octave, which would move the loudness for reasons
            // that have nothing to do with reading.
            source = Channels (2);
            testaudio::appendSine (source, rate, 1.5, 997.0, 0.25);
            testaudio::appendNoise (source, rate, 72013.0 / rate, 0.9, 17);
            for (auto& channel : source)
                for (int pass = 0; pass < 3; ++pass) // third-order low-pass, -40 dB at 16 kHz
                {
                    float smoothed = 0.0f;
                    for (size_t i = 72000; i < channel.size(); ++i)
                        channel[i] = smoothed += 0.3f * (channel[i] - smoothed);
                }
            for (auto& s : source[1])
                s *= 0.7f;

            // 24-bit, so the lossless encoders keep every sample.
            sourceFile = folder->getFile ("source.wav");
            ASSERT_TRUE (testaudio::writeWav (sourceFile, source, rate, 24));
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (sourceFile.createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            sourceAsRead = readRange (*reader, 0, reader->lengthInSamples);

            for (auto& e : encodings)
                ASSERT_TRUE (encode (sourceFile, folder->getFile (e.file), e.ffmpegArgs)) << e.name;
        }

        static void TearDownTestSuite() { folder.reset(); }

        void SetUp() override { registerAudioFormats (manager); }

        juce::AudioFormatManager manager;

        static inline std::unique_ptr<testaudio::TempFolder> folder;
        static inline Channels source, sourceAsRead;
        static inline juce::File sourceFile;
    };

    class FfmpegEncodingTest : public FfmpegFixtures, public ::testing::WithParamInterface<Encoding> {};
}

TEST_P (FfmpegEncodingTest, ReadsExactlyWhatFfmpegDecodes)
{
    const auto file = folder->getFile (GetParam().file);
    auto reader = openWith (manager, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), FfmpegAudioFormat::formatName);
    EXPECT_EQ (reader->sampleRate, rate);
    ASSERT_EQ (reader->numChannels, 2u);

    // The length against the source where the container states it, not against the ffmpeg command,
    // which decodes an MP4's last AAC frame whole.
    const auto reference = decodeWithFfmpeg (file, 2, *folder);
    ASSERT_FALSE (reference.empty());
    if (GetParam().statesLength)
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) source[0].size());
    else
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) reference[0].size());
    ASSERT_LE (reader->lengthInSamples, (juce::int64) reference[0].size());

    const auto read = readRange (*reader, 0, reader->lengthInSamples);
    ASSERT_FALSE (read.empty());
    EXPECT_EQ (maxDifference (read, reference), 0.0f);

    if (GetParam().lossless)
    {
        ASSERT_EQ (read[0].size(), sourceAsRead[0].size());
        EXPECT_EQ (maxDifference (read, sourceAsRead), 0.0f);
    }

    // Past the end: zeros, and the read still succeeds.
    juce::AudioBuffer<float> tail (2, 100);
    ASSERT_TRUE (reader->read (&tail, 0, 100, reader->lengthInSamples - 50, true, true));
    EXPECT_EQ (tail.getMagnitude (50, 50), 0.0f);
}

TEST_P (FfmpegEncodingTest, ReadsFromAnyPositionAsReadStraightThrough)
{
    auto reader = openWith (manager, folder->getFile (GetParam().file));
    ASSERT_NE (reader, nullptr);
    const auto length = reader->lengthInSamples;
    const auto straight = readRange (*reader, 0, length);
    ASSERT_FALSE (straight.empty());

    // Jumps forward, back, close ahead, to the very start and onto the last samples, as a playhead does.
    const juce::int64 starts[] = { length / 2, 3000, length - 1500, (juce::int64) rate, 1, 0, length / 2 + 9000, length / 3 };
    for (auto start : starts)
    {
        const auto count = std::min<juce::int64> (4000, length - start);
        const auto part = readRange (*reader, start, count, 1000);
        ASSERT_FALSE (part.empty()) << start;
        // Lossy decoders after a seek settle to within rounding of the straight read.
        EXPECT_LE (maxDifference (part, straight, (size_t) start), GetParam().lossless ? 0.0f : 1.0e-4f)
            << "from sample " << start;
    }
}

TEST_P (FfmpegEncodingTest, MeasuresLikeTheSource)
{
    const auto fromSource = measureFile (sourceFile.getFullPathName(), manager, -0.3, {});
    const auto measured = measureFile (folder->getFile (GetParam().file).getFullPathName(), manager, -0.3, {});
    ASSERT_TRUE (fromSource.measured);
    ASSERT_TRUE (measured.measured) << measured.errorText;
    EXPECT_LT (fromSource.integratedLufs, -10.0); // a real figure, not the missing marker
    EXPECT_GT (fromSource.integratedLufs, -30.0);

    // Measured front to back, the length is the one a reader from anywhere counts, and the source's
    // where the container states it. Otherwise it is the decoder's, within a frame of the source's.
    auto reader = openWith (manager, folder->getFile (GetParam().file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (measured.lengthInSamples, reader->lengthInSamples);
    EXPECT_EQ (measured.durationSeconds, (double) measured.lengthInSamples / rate);
    if (GetParam().statesLength)
        EXPECT_EQ (measured.lengthInSamples, fromSource.lengthInSamples);
    else
        EXPECT_NEAR ((double) measured.lengthInSamples, (double) fromSource.lengthInSamples, 2048.0);
    const auto block = (juce::int64) rate / 10;
    EXPECT_EQ ((juce::int64) measured.momentaryHistory.size(), (measured.lengthInSamples + block - 1) / block);

    if (GetParam().lossless)
    {
        EXPECT_EQ (measured.integratedLufs, fromSource.integratedLufs);
        EXPECT_EQ (measured.truePeakLeftDbtp, fromSource.truePeakLeftDbtp);
        EXPECT_EQ (measured.truePeakRightDbtp, fromSource.truePeakRightDbtp);
        EXPECT_EQ (measured.samplePeakMaxDbfs, fromSource.samplePeakMaxDbfs);
        EXPECT_EQ (measured.monoLossLu, fromSource.monoLossLu);
        EXPECT_EQ (measured.sideToMidRatio, fromSource.sideToMidRatio);
        EXPECT_EQ (measured.momentaryHistory, fromSource.momentaryHistory);
        EXPECT_EQ (measured.shortTermHistory, fromSource.shortTermHistory);
        EXPECT_EQ (measured.correlationHistory, fromSource.correlationHistory);
    }
    else
    {
        EXPECT_NEAR (measured.integratedLufs, fromSource.integratedLufs, 0.2);
    }
    std::cout << GetParam().name << ": integrated " << measured.integratedLufs << " LUFS, source "
              << fromSource.integratedLufs << ", difference " << measured.integratedLufs - fromSource.integratedLufs
              << " LU; length " << measured.lengthInSamples << ", source " << fromSource.lengthInSamples << "\n";
}

INSTANTIATE_TEST_SUITE_P (Formats, FfmpegEncodingTest, ::testing::ValuesIn (encodings),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (FfmpegFixtures, FrameworkFormatsKeepTheirFilesAndOggAndMp3ComeHere)
{
    const auto aiff = folder->getFile ("framework.aiff"), flac = folder->getFile ("framework.flac");
    ASSERT_TRUE (testaudio::writeAiff (aiff, source, rate));
    ASSERT_TRUE (testaudio::writeFlac (flac, source, rate));
    const auto vorbis = folder->getFile ("framework.ogg"), mp3 = folder->getFile ("framework.mp3");
    ASSERT_TRUE (encode (sourceFile, vorbis, "-c:a libvorbis"));
    ASSERT_TRUE (encode (sourceFile, mp3, "-c:a libmp3lame"));
    const auto opusInOgg = folder->getFile ("opus.ogg");
    ASSERT_TRUE (encode (sourceFile, opusInOgg, "-c:a libopus"));

    const std::pair<juce::File, const char*> expected[] = {
        { sourceFile, "WAV file" }, { aiff, "AIFF file" },   { flac, "FLAC file" },
        { vorbis, FfmpegAudioFormat::formatName }, { mp3, FfmpegAudioFormat::formatName },
        { opusInOgg, FfmpegAudioFormat::formatName },
    };
    for (auto& [file, formatName] : expected)
    {
        auto reader = openWith (manager, file);
        ASSERT_NE (reader, nullptr) << file.getFileName();
        EXPECT_EQ (reader->getFormatName(), juce::String (formatName)) << file.getFileName();
    }

    // The file dialog's filter comes from the manager: it now offers the new extensions too.
    const auto wildcard = manager.getWildcardForAllFormats();
    for (auto* ext : { "*.wav", "*.mp3", "*.wma", "*.m4a", "*.opus", "*.wv", "*.ogg" })
        EXPECT_TRUE (wildcard.contains (ext)) << ext;

    // Ogg Vorbis moved from the framework's reader to FFmpeg's without changing the filter: it is the
    // framework's basic formats' followed by FFmpeg's, as before, to the character.
    juce::AudioFormatManager basicAndFfmpeg;
    basicAndFfmpeg.registerBasicFormats();
    basicAndFfmpeg.registerFormat (new FfmpegAudioFormat(), false);
    EXPECT_EQ (wildcard, basicAndFfmpeg.getWildcardForAllFormats());
}

TEST_F (FfmpegFixtures, VorbisKeepsTheLengthTheFrameworksReaderGave)
{
    const auto file = folder->getFile ("vorbis.ogg");
    juce::OggVorbisAudioFormat framework;
    std::unique_ptr<juce::AudioFormatReader> before (framework.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (before, nullptr);
    const auto measured = measureFile (file.getFullPathName(), manager, -0.3, {});
    ASSERT_TRUE (measured.measured) << measured.errorText;
    EXPECT_EQ (measured.lengthInSamples, before->lengthInSamples);
    EXPECT_EQ (measured.lengthInSamples, (juce::int64) source[0].size());
}

TEST_F (FfmpegFixtures, AacEndsWhereItsEditListEnds)
{
    // By default the ffmpeg command states an MP4's edit list in milliseconds: 3.000 s of the
    // source's 3.00027, so the file holds 144000 samples, and it says so.
    const auto file = folder->getFile ("aac-ms.m4a");
    ASSERT_TRUE (encode (sourceFile, file, "-c:a aac -b:a 192k"));
    const auto measured = measureFile (file.getFullPathName(), manager, -0.3, {});
    ASSERT_TRUE (measured.measured) << measured.errorText;
    EXPECT_EQ (measured.lengthInSamples, (juce::int64) source[0].size() / 48 * 48);
    auto reader = openWith (manager, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, measured.lengthInSamples);
}

TEST_F (FfmpegFixtures, ChannelLayoutsAndSampleFormatsReadBackExactly)
{
    // Lossless deliveries through FFmpeg in one channel and in six (5.1), and with 8-bit, 16-bit and
    // 64-bit float samples: the exact length and every sample, read from anywhere and measured front
    // to back, where the measurement is that of the source itself.
    struct Case
    {
        const char* name;
        int channels;
        int sourceBits;       // of the WAV the delivery is made from
        const char* file;
        const char* ffmpegArgs;
        bool sameAsSource;    // otherwise FFmpeg's own decoding is the reference (8 bits hold less than 16)
    };
    const Case cases[] = {
        { "mono WavPack", 1, 24, "mono.wv", "-c:a wavpack", true },
        { "5.1 WavPack", 6, 24, "six.wv", "-c:a wavpack", true },
        { "5.1 ALAC", 6, 24, "six.m4a", "-c:a alac", true },
        { "8-bit", 2, 16, "eight.au", "-c:a pcm_s8", false },
        { "16-bit", 2, 16, "sixteen.au", "-c:a pcm_s16be", true },
        { "64-bit float", 2, 24, "double.au", "-c:a pcm_f64be", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Channels channels;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            auto copy = source[(size_t) ch % 2];
            for (auto& v : copy)
                v *= 1.0f - 0.1f * (float) ch;   // every channel its own
            channels.push_back (std::move (copy));
        }
        const auto wav = folder->getFile (juce::String (c.file) + ".wav");
        ASSERT_TRUE (testaudio::writeWav (wav, channels, rate, c.sourceBits));
        const auto file = folder->getFile (c.file);
        ASSERT_TRUE (encode (wav, file, c.ffmpegArgs));

        juce::WavAudioFormat wavFormat;
        std::unique_ptr<juce::AudioFormatReader> wavReader (wavFormat.createReaderFor (wav.createInputStream().release(), true));
        ASSERT_NE (wavReader, nullptr);
        const auto expected = c.sameAsSource ? readRange (*wavReader, 0, wavReader->lengthInSamples)
                                             : decodeWithFfmpeg (file, c.channels, *folder);
        ASSERT_EQ (expected.size(), (size_t) c.channels);

        auto reader = openWith (manager, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), FfmpegAudioFormat::formatName);
        ASSERT_EQ (reader->numChannels, (unsigned int) c.channels);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) source[0].size());
        const auto read = readRange (*reader, 0, reader->lengthInSamples);
        ASSERT_EQ (read.size(), (size_t) c.channels);
        EXPECT_EQ (maxDifference (read, expected), 0.0f);

        const auto measured = measureFile (file.getFullPathName(), manager, -0.3, {});
        ASSERT_TRUE (measured.measured) << measured.errorText;
        EXPECT_EQ (measured.lengthInSamples, (juce::int64) source[0].size());
        EXPECT_EQ (measured.isMono, c.channels == 1);
        EXPECT_EQ (measured.channelsMeasured, std::min (c.channels, 2));
        if (c.sameAsSource)
        {
            const auto fromSource = measureFile (wav.getFullPathName(), manager, -0.3, {});
            EXPECT_EQ (measured.integratedLufs, fromSource.integratedLufs);
            EXPECT_EQ (measured.truePeakRightDbtp, fromSource.truePeakRightDbtp);
            EXPECT_EQ (measured.sideToMidRatio, fromSource.sideToMidRatio);
            EXPECT_EQ (measured.momentaryHistory, fromSource.momentaryHistory);
            EXPECT_EQ (measured.correlationHistory, fromSource.correlationHistory);
        }
    }
}

TEST_F (FfmpegFixtures, PlaylistsAndConcatListsAreNotFollowed)
{
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    const auto url = "http://127.0.0.1:" + juce::String (listener.getBoundPort());

    const juce::String hls = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n"
                             "#EXTINF:3.0,\n" + url + "/segment.ts\n"
                             "#EXTINF:3.0,\nsource.wav\n#EXTINF:3.0,\n" + sourceFile.getFullPathName() + "\n"
                             "#EXT-X-ENDLIST\n";
    const juce::String concat = "ffconcat version 1.0\nfile '" + url + "/part.wav'\nfile 'source.wav'\n"
                                "file '" + sourceFile.getFullPathName() + "'\n";

    // Under their own names and under names this format claims, so that it really gets them.
    const std::pair<const char*, juce::String> lists[] = {
        { "list.m3u8", hls }, { "hls.m4a", hls }, { "hls.opus", hls },
        { "list.ffconcat", concat }, { "concat.m4a", concat }, { "concat.wma", concat },
    };
    FfmpegAudioFormat format;
    for (auto& [name, text] : lists)
    {
        const auto file = folder->getFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (openWith (manager, file), nullptr) << name;
        EXPECT_EQ (measureFile (file.getFullPathName(), manager, -0.3, {}).errorText,
                   "Could not read this file. The format may not be supported.") << name;
        std::unique_ptr<juce::AudioFormatReader> direct (format.createReaderFor (file.createInputStream().release(), true));
        EXPECT_EQ (direct, nullptr) << name;
    }

    EXPECT_EQ (listener.waitUntilReady (true, 200), 0) << "a playlist entry was fetched";

    // The listener does see a connection when one is made.
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", listener.getBoundPort(), 2000));
    EXPECT_EQ (listener.waitUntilReady (true, 2000), 1);
}

namespace
{
    void overwriteMiddle (const juce::File& from, const juce::File& to, double where, int bytes)
    {
        juce::MemoryBlock data;
        from.loadFileAsData (data);
        auto* p = static_cast<unsigned char*> (data.getData());
        const auto start = (size_t) ((double) data.getSize() * where);
        for (size_t i = start; i < std::min (data.getSize(), start + (size_t) bytes); ++i)
            p[i] = (unsigned char) ((i * 7919u) & 0xff);
        to.replaceWithData (data.getData(), data.getSize());
    }

    void truncate (const juce::File& from, const juce::File& to, double keep)
    {
        juce::MemoryBlock data;
        from.loadFileAsData (data);
        to.replaceWithData (data.getData(), (size_t) ((double) data.getSize() * keep));
    }
}

TEST_F (FfmpegFixtures, DamagedFilesFailTheirReadInsteadOfGivingSilence)
{
    const auto random = folder->getFile ("random.m4a");
    {
        juce::MemoryBlock noise (200000);
        juce::Random r (5);
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) r.nextInt (256);
        random.replaceWithData (noise.getData(), noise.getSize());
    }
    EXPECT_EQ (openWith (manager, random), nullptr);
    EXPECT_EQ (measureFile (random.getFullPathName(), manager, -0.3, {}).errorText,
               "Could not read this file. The format may not be supported.");

    // Cut in half with its index at the end: nothing to read.
    const auto cut = folder->getFile ("cut.m4a");
    truncate (folder->getFile ("aac.m4a"), cut, 0.5);
    EXPECT_EQ (openWith (manager, cut), nullptr);

    // Files that open but break part way: the reads up to the damage work, the read across it fails.
    const auto faststart = folder->getFile ("faststart.m4a"), faststartCut = folder->getFile ("faststart-cut.m4a");
    ASSERT_TRUE (encode (sourceFile, faststart, "-c:a aac -movflags +faststart"));
    truncate (faststart, faststartCut, 0.5);
    const std::pair<const char*, juce::File> broken[] = {
        { "aac.m4a", faststartCut },
        { "vorbis.ogg", folder->getFile ("damaged.ogg") },
        { "vorbis.ogg", folder->getFile ("cut.ogg") },
        { "wavpack.wv", folder->getFile ("damaged.wv") },
        { "opus.opus", folder->getFile ("damaged.opus") },
        { "wma.wma", folder->getFile ("damaged.wma") },
        { "alac.m4a", folder->getFile ("damaged-alac.m4a") },
        { "opus.opus", folder->getFile ("cut.opus") },
        { "wma.wma", folder->getFile ("cut.wma") },
        { "mp3.mp3", folder->getFile ("cut.mp3") },
    };
    for (auto& [original, damaged] : broken)
    {
        if (damaged.getFileNameWithoutExtension() == "cut")
            truncate (folder->getFile (original), damaged, 0.6);
        else if (damaged != faststartCut)
            overwriteMiddle (folder->getFile (original), damaged, 0.5, 2000);

        auto reader = openWith (manager, damaged);
        ASSERT_NE (reader, nullptr) << damaged.getFileName();
        EXPECT_FALSE (readRange (*reader, 0, (juce::int64) (rate * 0.5)).empty()) << damaged.getFileName();
        EXPECT_TRUE (readRange (*reader, 0, reader->lengthInSamples).empty()) << damaged.getFileName();

        const auto record = measureFile (damaged.getFullPathName(), manager, -0.3, {});
        EXPECT_FALSE (record.measured);
        EXPECT_EQ (record.errorText, "The file stopped part way through.") << damaged.getFileName();
        EXPECT_FALSE (record.momentaryHistory.isEmpty()); // what came before the damage was measured
    }
}

// Every fixture cut short and overwritten at several places: opening and reading may fail but
// must never crash (this is the test the sanitizer build is for).
TEST_F (FfmpegFixtures, SurvivesCutsAndGarbageAnywhere)
{
    int opened = 0;
    for (auto& e : encodings)
    {
        const auto original = folder->getFile (e.file);
        for (double where : { 0.0, 0.02, 0.3, 0.77, 0.97 })
        {
            const auto damaged = folder->getFile ("fuzz" + original.getFileExtension());
            if (where < 0.5)
                overwriteMiddle (original, damaged, where, 300);
            else
                truncate (original, damaged, where);

            if (auto reader = openWith (manager, damaged))
            {
                ++opened;
                readRange (*reader, 0, reader->lengthInSamples);
                readRange (*reader, reader->lengthInSamples / 2, std::min<juce::int64> (4000, reader->lengthInSamples / 2));
                readRange (*reader, 0, std::min<juce::int64> (1000, reader->lengthInSamples));
            }
        }
    }
    EXPECT_GT (opened, 0); // the damage left some of them readable, so reading damaged data was exercised
}
