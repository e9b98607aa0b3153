/*
 * Makes the audio and scratch space the tests use: unique temporary folders deleted with their
 * contents when the holder goes, channel buffers filled with sines, silence, seeded noise or a
 * short burst, and writers that put those buffers into WAV, AIFF or FLAC files. The generators
 * append to every channel of the buffer they are given, so calls can be chained to build a signal
 * piece by piece. The writers delete the target first and take the length from the first channel.
 * run hands a command to the shell and returns its exit status, and writeLongWma uses it to drive
 * ffmpeg.
 */
#include "TestAudio.h"

#include <cmath>
#include <cstdlib>

namespace testaudio
{
    juce::File createUniqueTempFolder (const juce::String& prefix)
    {
        const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
        // mkdtemp rewrites the trailing X's in place, so it needs a writable, NUL-terminated copy
        // of the path.
        std::vector<char> buffer (pattern.begin(), pattern.end());
        buffer.push_back (0);
        // On failure an empty File comes back, which the destructor takes as nothing to delete.
        if (mkdtemp (buffer.data()) == nullptr)
            return {};
        return juce::File (juce::String::fromUTF8 (buffer.data()));
    }

    TempFolder::TempFolder (const juce::String& prefix) : folder (createUniqueTempFolder (prefix)) {}

    // Read-only parts are made writable so they can go; links are not followed, since a test
    // may leave one that loops back into its own folder.
    static void makeWritable (const juce::File& f)
    {
        if (f.isSymbolicLink())
            return;
        f.setReadOnly (false);
        if (f.isDirectory())
            for (auto& child : f.findChildFiles (juce::File::findFilesAndDirectories, false))
                makeWritable (child);
    }

    TempFolder::~TempFolder()
    {
        if (folder == juce::File())
            return;
        makeWritable (folder);
        folder.deleteRecursively();
    }

    void appendSine (Channels& channels, double sampleRate, double seconds, double frequency,
                     double amplitude, double phaseRadians)
    {
        // The count is rounded, not truncated: 0.5 s at 44100 Hz gives 22050 samples.
        const auto count = (size_t) std::llround (seconds * sampleRate);
        for (auto& ch : channels)
        {
            // Time counts from the channel's current length, so a second sine with the same
            // frequency and phase carries on from the first without a jump.
            const auto start = ch.size();
            ch.reserve (start + count);
            for (size_t i = 0; i < count; ++i)
                ch.push_back ((float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                                 * (double) (start + i) / sampleRate + phaseRadians)));
        }
    }

    void appendSilence (Channels& channels, double sampleRate, double seconds)
    {
        const auto count = (size_t) std::llround (seconds * sampleRate);
        for (auto& ch : channels)
            ch.insert (ch.end(), count, 0.0f);
    }

    Channels nearNyquistBurst()
    {
        Channels pair (2);
        // Two seconds at 48 kHz is 96000 zero samples, so the burst at indices 50400 to 50799,
        // about 1.05 s in, is inside the buffer.
        appendSilence (pair, 48000.0, 2.0);
        for (int i = 0; i < 400; ++i)
        {
            // A Hann window over the 400 samples makes the burst start and end at zero.
            const auto window = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / 400.0);
            // 0.46 cycles per sample is 22080 Hz at 48 kHz, just under the 24000 Hz Nyquist
            // frequency.
            pair[0][(size_t) (50400 + i)] = (float) (0.7 * window * std::sin (2.0 * M_PI * 0.46 * i + 0.7));
        }
        pair[1] = pair[0];
        return pair;
    }

    void appendNoise (Channels& channels, double sampleRate, double seconds, double amplitude, juce::int64 seed)
    {
        // The same seed gives the same noise on every run; the channels draw from one generator in
        // turn, so they differ from each other.
        juce::Random random (seed);
        const auto count = (size_t) std::llround (seconds * sampleRate);
        for (auto& ch : channels)
            for (size_t i = 0; i < count; ++i)
                ch.push_back ((float) (amplitude * (random.nextDouble() * 2.0 - 1.0)));
    }

    // For example, -6 dB gives a gain of about 0.501.
    double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

    // Without a layout the format picks its usual one for the channel count.
    static bool writeWith (juce::AudioFormat& format, const juce::File& file, const Channels& channels,
                           double sampleRate, int bitsPerSample, const juce::AudioChannelSet* layout = nullptr)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (stream->failedToOpen())
            return false;

        const auto numChannels = (int) channels.size();
        // WAV writes 32-bit samples as IEEE float.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            layout != nullptr ? format.createWriterFor (stream.get(), sampleRate, *layout, bitsPerSample, {}, 0)
                              : format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;
        // Ownership passes only after the writer exists; if creation fails, the unique_ptr still
        // deletes the stream.
        stream.release(); // the writer owns it now

        std::vector<const float*> pointers;
        for (auto& ch : channels)
            pointers.push_back (ch.data());
        // Every channel is expected to be as long as the first, since only its length is written.
        const auto length = channels.empty() ? 0 : (int) channels[0].size();
        return writer->writeFromFloatArrays (pointers.data(), numChannels, length);
    }

    bool writeWav (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample)
    {
        juce::WavAudioFormat format;
        return writeWith (format, file, channels, sampleRate, bitsPerSample);
    }

    bool writeWavWithLayout (const juce::File& file, const Channels& channels, double sampleRate,
                             const juce::AudioChannelSet& layout)
    {
        juce::WavAudioFormat format;
        // A layout whose channel count differs from the buffer's is refused before any file is
        // touched.
        return layout.size() == (int) channels.size() && writeWith (format, file, channels, sampleRate, 32, &layout);
    }

    bool writeAiff (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample)
    {
        juce::AiffAudioFormat format;
        return writeWith (format, file, channels, sampleRate, bitsPerSample);
    }

    bool writeFlac (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample)
    {
        juce::FlacAudioFormat format;
        return writeWith (format, file, channels, sampleRate, bitsPerSample);
    }

    int run (const juce::String& command)
    {
        const auto status = std::system (command.toRawUTF8());
        // A command ended by a signal gives -1 rather than an exit code.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    bool writeLongWma (const juce::File& file, int minutes)
    {
        const auto piece = file.getSiblingFile (file.getFileNameWithoutExtension() + "-piece.wma");
        const auto list = file.getSiblingFile (file.getFileNameWithoutExtension() + "-pieces.txt");
        juce::String lines;
        // Each piece lasts 20 s, so three lines make a minute: with minutes = 2 the list names the
        // piece six times, giving 120 s.
        for (int i = 0; i < minutes * 3; ++i)
            lines << "file '" << piece.getFileName() << "'\n";
        const auto ok = list.replaceWithText (lines)
                        && run ("ffmpeg -nostdin -v error -y -f lavfi -i anoisesrc=d=20:r=44100:a=0.3 -ac 2 -c:a wmav2 "
                                "-b:a 32k '" + piece.getFullPathName() + "'") == 0
                        && run ("ffmpeg -nostdin -v error -y -f concat -safe 0 -i '" + list.getFullPathName()
                                + "' -c copy '" + file.getFullPathName() + "'") == 0;
        // The piece and the list are removed whether or not the steps succeeded.
        piece.deleteFile();
        list.deleteFile();
        return ok;
    }
}
