// Damaged and hostile files: every one yields a record with one of the four error texts (or a correct
// measurement), never a crash, a hang, or a measurement in which missing audio counts as silence.

#include "engine/AudioFormats.h"
#include "engine/FfmpegAudioFormat.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    const juce::String couldNotRead ("Could not read this file. The format may not be supported.");
    const juce::String noAudio ("This file has no audio in it.");
    const juce::String stoppedPartWay ("The file stopped part way through.");

    void expectWellFormed (const FileMeasurement& r, const juce::String& what)
    {
        SCOPED_TRACE (what.toStdString());
        const auto blocks = r.momentaryHistory.size();
        EXPECT_EQ (r.shortTermHistory.size(), blocks);
        EXPECT_EQ (r.correlationHistory.size(), blocks);
        EXPECT_EQ (r.samplePeakLeftHistory.size(), blocks);
        EXPECT_EQ (r.samplePeakRightHistory.size(), blocks);

        if (r.measured)
        {
            EXPECT_TRUE (r.errorText.isEmpty());
            const auto block = std::max (1LL, std::llround (r.sampleRate * 0.1));
            EXPECT_EQ ((juce::int64) blocks, (r.lengthInSamples + block - 1) / block);
        }
        else
        {
            EXPECT_TRUE (r.errorText == couldNotRead || r.errorText == noAudio || r.errorText == stoppedPartWay)
                << r.errorText;
        }

        for (int i = 1; i < r.truePeakOvers.size(); ++i)
            EXPECT_GT (r.truePeakOvers[i].second, r.truePeakOvers[i - 1].second);

        uint32_t largest = 0;
        for (int i = 0; i < FileMeasurement::imageCells; ++i)
            largest = std::max (largest, r.imageDensity[i]);
        EXPECT_EQ (largest, r.imageDensityMax);
    }

    // A canonical WAV header for 16-bit PCM followed by `dataBytes` bytes of audio.
    juce::MemoryBlock wavBytes (int channels, int rate, int bits, int dataBytes, juce::uint32 declaredData)
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + declaredData));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (rate);
        out.writeInt ((int) ((juce::int64) rate * channels * bits / 8));
        out.writeShort ((short) (channels * bits / 8));
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) declaredData);
        juce::Random random (5);
        for (int i = 0; i < dataBytes; ++i)
            out.writeByte ((char) random.nextInt (256));
        return out.getMemoryBlock();
    }

    class BadInput : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            temp = new testaudio::TempFolder();
            formats = new juce::AudioFormatManager();
            registerAudioFormats (*formats);

            // Small valid files of every format, the seeds of the damage below.
            testaudio::Channels ch (2);
            testaudio::appendSine (ch, 16000, 0.45, 440.0, 0.4);
            testaudio::appendNoise (ch, 16000, 0.3, 0.3, 9);
            const auto source = temp->getFile ("seed.wav");
            testaudio::writeWav (source, ch, 16000, 16);
            testaudio::writeWav (temp->getFile ("seed24.wav"), ch, 16000, 24);
            testaudio::writeAiff (temp->getFile ("seed.aiff"), ch, 16000, 16);
            testaudio::writeFlac (temp->getFile ("seed.flac"), ch, 16000, 16);
            const auto ffmpeg = "ffmpeg -nostdin -loglevel error -y -i '" + source.getFullPathName() + "' ";
            hasFfmpeg = testaudio::run (ffmpeg + "-c:a libvorbis '" + temp->getFile ("seed.ogg").getFullPathName() + "'") == 0
                        && testaudio::run (ffmpeg + "-ar 44100 -c:a libmp3lame -b:a 64k '" + temp->getFile ("seed.mp3").getFullPathName() + "'") == 0;
        }

        static void TearDownTestSuite()
        {
            delete formats;
            delete temp;
        }

        static juce::StringArray seeds()
        {
            juce::StringArray names { "seed.wav", "seed24.wav", "seed.aiff", "seed.flac" };
            if (hasFfmpeg)
                names.addArray ({ "seed.ogg", "seed.mp3" });
            return names;
        }

        static FileMeasurement measureBytes (const juce::MemoryBlock& bytes, const juce::String& name)
        {
            const auto file = temp->getFile (name);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return measureFile (file.getFullPathName(), *formats, -0.3, {});
        }

        static juce::MemoryBlock seedBytes (const juce::String& name)
        {
            juce::MemoryBlock bytes;
            temp->getFile (name).loadFileAsData (bytes);
            return bytes;
        }

        static inline testaudio::TempFolder* temp = nullptr;
        static inline juce::AudioFormatManager* formats = nullptr;
        static inline bool hasFfmpeg = false;
    };
}

TEST_F (BadInput, SeedsAreMeasured)
{
    for (auto& name : seeds())
    {
        const auto r = measureFile (temp->getFile (name).getFullPathName(), *formats, -0.3, {});
        EXPECT_TRUE (r.measured) << name << ": " << r.errorText;
        expectWellFormed (r, name);
    }
    if (! hasFfmpeg)
        GTEST_SKIP() << "ffmpeg is missing: no Ogg Vorbis or MP3 seeds";
}

TEST_F (BadInput, RandomBytesWithAudioNames)
{
    juce::Random random (1234);
    for (auto extension : { ".wav", ".flac", ".mp3", ".ogg", ".aiff" })
    {
        juce::MemoryBlock bytes (4096);
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) random.nextInt (256);
        const auto r = measureBytes (bytes, juce::String ("random") + extension);
        expectWellFormed (r, extension);
        EXPECT_FALSE (r.measured && r.sampleRate <= 0.0);
    }
}

TEST_F (BadInput, ImpossibleWavHeaders)
{
    struct Case { int channels, rate, bits; };
    const Case cases[] = {
        { 2, 0, 16 },       // 0 Hz
        { 0, 48000, 16 },   // no channels
        { 4000, 48000, 16 }, // frames wider than the framework's reader can step through
        { 2, 48000, 12 },   // a sample width the reader would turn into silence
    };
    for (const auto& c : cases)
    {
        const auto r = measureBytes (wavBytes (c.channels, c.rate, c.bits, 48000, 48000), "header.wav");
        EXPECT_EQ (r.errorText, couldNotRead) << c.channels << " channels at " << c.rate << " Hz";
        expectWellFormed (r, "header");
    }
}

TEST_F (BadInput, ImpossibleAiffSampleSizes)
{
    // The sample size sits 14 bytes into the COMM chunk, big-endian.
    const auto seed = seedBytes ("seed.aiff");
    const auto* start = static_cast<const char*> (seed.getData());
    const char comm[] = "COMM";
    const auto at = (int) (std::search (start, start + seed.getSize(), comm, comm + 4) - start) + 14;
    ASSERT_LT (at, (int) seed.getSize());

    for (int bits : { 0, 4, 12, 0x7fff })
    {
        juce::MemoryBlock bytes (seed);
        bytes[(size_t) at] = (char) (bits >> 8);
        bytes[(size_t) at + 1] = (char) (bits & 0xff);
        const auto r = measureBytes (bytes, "size.aiff");
        EXPECT_EQ (r.errorText, couldNotRead) << bits << " bits";
        expectWellFormed (r, "aiff sample size");
    }
}

TEST_F (BadInput, CutOffInTheAudioData)
{
    // 16-bit stereo at 16 kHz: 12000 frames of 4 bytes at the end of the file, cut after 0.52 s:
    // five whole blocks survive.
    const auto whole = seedBytes ("seed.wav");
    const auto header = whole.getSize() - 12000 * 4;
    juce::MemoryBlock cut (whole.getData(), header + (size_t) (0.52 * 16000) * 4);
    const auto wav = measureBytes (cut, "cut.wav");
    EXPECT_EQ (wav.errorText, stoppedPartWay);
    EXPECT_EQ (wav.momentaryHistory.size(), 5);
    expectWellFormed (wav, "cut wav");

    // The same with a cut inside the first sample frame after a block boundary.
    juce::MemoryBlock odd (whole.getData(), header + (size_t) 1600 * 4 * 3 + 3);
    EXPECT_EQ (measureBytes (odd, "odd.wav").momentaryHistory.size(), 3);

    for (auto name : { "seed24.wav", "seed.aiff", "seed.flac" })
    {
        const auto bytes = seedBytes (name);
        const juce::MemoryBlock half (bytes.getData(), bytes.getSize() / 2);
        const auto r = measureBytes (half, juce::String ("half-") + name);
        EXPECT_EQ (r.errorText, stoppedPartWay) << name;
        EXPECT_GT (r.momentaryHistory.size(), 0) << name;
        EXPECT_LT (r.momentaryHistory.size(), 8) << name;
        expectWellFormed (r, name);
    }

    // Readers that size the file by what they find measure exactly the audio that is there (the last
    // block is still sound, not padding), or find none, or report the cut themselves.
    if (hasFfmpeg)
        for (auto name : { "seed.ogg", "seed.mp3" })
        {
            const auto bytes = seedBytes (name);
            const juce::MemoryBlock part (bytes.getData(), bytes.getSize() * 2 / 3);
            const auto r = measureBytes (part, juce::String ("part-") + name);
            expectWellFormed (r, name);
            if (r.measured)
                EXPECT_GT (r.samplePeakLeftHistory.getLast(), -40.0f) << name;
            else
                EXPECT_TRUE (r.errorText == stoppedPartWay || r.errorText == noAudio) << name << ": " << r.errorText;
        }
}

TEST_F (BadInput, FlacDecoderThatRunsOutWhileOpening)
{
    // The block after STREAMINFO turned into a second, not-last STREAMINFO: the decoder takes the
    // audio for metadata, reaches the end of the file while opening it, and has nothing left to
    // decode. The framework's reader would hand out an hour of zeros for it.
    auto bytes = seedBytes ("seed.flac");
    ASSERT_GT (bytes.getSize(), 50u);
    bytes[42] = 0;
    const auto r = measureBytes (bytes, "runs-out.flac");
    EXPECT_FALSE (r.measured);
    EXPECT_TRUE (r.errorText == stoppedPartWay || r.errorText == couldNotRead) << r.errorText;
    EXPECT_LE (r.momentaryHistory.size(), 8);
    expectWellFormed (r, "runs out");
}

TEST_F (BadInput, FlacClaimingMoreThanItsBytesCouldHoldIsNotMeasuredAsSilence)
{
    // The seed, whose claim its bytes hold, measures whole.
    auto bytes = seedBytes ("seed.flac");
    const auto seed = measureBytes (bytes, "honest.flac");
    ASSERT_TRUE (seed.measured) << seed.errorText;
    ASSERT_EQ (seed.lengthInSamples, 12000);

    // Its stream information rewritten to claim 2^36 - 1 samples: the framework's reader would hand
    // out its 0.75 s and then days of zeros, measured as if they were audio.
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "fLaC");
    bytes[21] = (char) ((juce::uint8) bytes[21] | 0x0f);
    for (int i = 22; i <= 25; ++i)
        bytes[(size_t) i] = (char) 0xff;
    const auto r = measureBytes (bytes, "claims-days.flac");
    EXPECT_LE (r.lengthInSamples, seed.lengthInSamples) << r.errorText;
    EXPECT_LE (r.momentaryHistory.size(), seed.momentaryHistory.size());
    expectWellFormed (r, "claims days");
}

TEST_F (BadInput, WholeFlacFilesOfAnyLengthAreNotTakenForCut)
{
    for (int length : { 1, 511, 4096, 4097, 9999, 16000 })
    {
        testaudio::Channels ch (2);
        testaudio::appendNoise (ch, 16000, length / 16000.0, 0.5, length);
        const auto file = temp->getFile ("length.flac");
        ASSERT_TRUE (testaudio::writeFlac (file, ch, 16000, 24));
        const auto r = measureFile (file.getFullPathName(), *formats, -0.3, {});
        EXPECT_TRUE (r.measured) << length << ": " << r.errorText;
        EXPECT_EQ (r.lengthInSamples, length);
    }
}

TEST_F (BadInput, SeededMutations)
{
    // A few hundred damaged copies of the seeds: bytes flipped (mostly in the headers), fields
    // overwritten with extreme values, files cut short or given a tail of junk.
    juce::Random random (20261213);
    const juce::uint32 extremes[] = { 0u, 1u, 0xffffffffu, 0x7fffffffu, 0x80000000u, 0xffffu, 48000u };
    int measured = 0, failed = 0;

    for (auto& name : seeds())
    {
        const auto seed = seedBytes (name);
        for (int round = 0; round < 50; ++round)
        {
            juce::MemoryBlock bytes (seed);
            auto* data = static_cast<juce::uint8*> (bytes.getData());
            const auto size = (int) bytes.getSize();
            const auto where = [&] { return random.nextInt (random.nextBool() ? std::min (size, 96) : size); };

            switch (round % 4)
            {
                case 0:
                    for (int i = 1 + random.nextInt (8); --i >= 0;)
                        data[where()] ^= (juce::uint8) (1 << random.nextInt (8));
                    break;
                case 1:
                {
                    const auto at = std::min (where(), size - 4);
                    const auto value = extremes[random.nextInt ((int) std::size (extremes))];
                    std::memcpy (data + at, &value, 4);
                    break;
                }
                case 2:
                    bytes.setSize ((size_t) random.nextInt (size));
                    break;
                default:
                    for (int i = 0; i < 64; ++i)
                        data[where()] = (juce::uint8) random.nextInt (256);
                    bytes.append (seed.getData(), (size_t) random.nextInt (std::min (size, 2000)));
                    break;
            }

            const auto label = name + " round " + juce::String (round);
            const auto r = measureBytes (bytes, "mutated." + name.fromLastOccurrenceOf (".", false, false));
            expectWellFormed (r, label);
            (r.measured ? measured : failed)++;
        }
    }
    // The damage must reach both outcomes, or the test is not exercising the reader.
    EXPECT_GT (measured, 10);
    EXPECT_GT (failed, 10);
}

TEST_F (BadInput, FilesFuzzingFound)
{
    // Each file in regressions/ stopped the fuzzing of the measurement once; it is measured as the
    // window picks its reader by name, and by each reader alone.
    const auto folder = juce::File (TONNIKA_SOURCE_DIR).getChildFile ("tests/engine/regressions");
    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (files.isEmpty()) << folder.getFullPathName();

    const std::pair<const char*, std::function<juce::AudioFormat*()>> readers[] = {
        { "wav", [] { return new juce::WavAudioFormat(); } },
        { "aiff", [] { return new juce::AiffAudioFormat(); } },
        { "flac", [] { return new juce::FlacAudioFormat(); } },
        { "ogg", [] { return new FfmpegAudioFormat(); } },
    };
    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        expectWellFormed (measureFile (file.getFullPathName(), *formats, -0.3, {}), "by name");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        for (auto& [extension, make] : readers)
        {
            juce::AudioFormatManager one;
            one.registerFormat (make(), true);
            const auto copy = temp->getFile (juce::String ("alone.") + extension);
            ASSERT_TRUE (copy.replaceWithData (bytes.getData(), bytes.getSize()));
            expectWellFormed (measureFile (copy.getFullPathName(), one, -0.3, {}), extension);
        }
    }
}

TEST_F (BadInput, AiffCommentsMoreThanTheChunkHolds)
{
    // The seed with a comment chunk after its audio: one honest comment, then a chunk of the same
    // size that claims 65535 of them (the framework's reader would file each one as metadata).
    const auto withComments = [] (juce::uint16 count)
    {
        auto bytes = seedBytes ("seed.aiff");
        juce::MemoryOutputStream out (bytes, true);
        out.write ("COMT", 4);
        out.writeIntBigEndian (14);
        out.writeShortBigEndian ((short) count);
        out.writeIntBigEndian (0);
        out.writeShortBigEndian (0);
        out.writeShortBigEndian (2);
        out.write ("hi", 2);
        out.flush();
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        const auto formSize = (juce::uint32) bytes.getSize() - 8;
        for (int i = 0; i < 4; ++i)
            data[4 + i] = (juce::uint8) (formSize >> (24 - 8 * i));
        return bytes;
    };

    const auto honest = measureBytes (withComments (1), "comment.aiff");
    EXPECT_TRUE (honest.measured) << honest.errorText;
    const auto lying = measureBytes (withComments (65535), "comments.aiff");
    EXPECT_EQ (lying.errorText, couldNotRead);
    expectWellFormed (lying, "comments");
}
