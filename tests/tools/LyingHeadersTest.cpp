// Files whose headers promise far more than they hold: the measurer's memory follows what a file
// holds, never what its header claims, and each ends in a clear error or the figures of its audio.

#include "support/ChildArguments.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    // Half a second of a quiet 16-bit stereo tone at 48 kHz: what every file below really holds.
    juce::MemoryBlock tone16 (bool bigEndian)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < 24000; ++i)
        {
            const auto v = (short) (3000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
            for (int ch = 0; ch < 2; ++ch)
                bigEndian ? out.writeShortBigEndian (v) : out.writeShort (v);
        }
        return out.getMemoryBlock();
    }

    void writeFmt (juce::MemoryOutputStream& out, int channels, juce::uint32 rate)
    {
        out.write ("fmt ", 4);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt ((int) rate);
        out.writeInt ((int) (rate * (juce::uint32) channels * 2));
        out.writeShort ((short) (channels * 2));
        out.writeShort (16);
    }

    // A WAV, or an RF64 whose ds64 chunk carries the sizes, whose header claims `dataBytes` of audio.
    juce::MemoryBlock wave (bool rf64, int channels, juce::uint32 rate, juce::uint64 dataBytes)
    {
        juce::MemoryOutputStream out;
        out.write (rf64 ? "RF64" : "RIFF", 4);
        out.writeInt (rf64 ? -1 : (int) (dataBytes + 36));
        out.write ("WAVE", 4);
        if (rf64)
        {
            out.write ("ds64", 4);
            out.writeInt (28);
            out.writeInt64 ((juce::int64) (dataBytes + 72));
            out.writeInt64 ((juce::int64) dataBytes);
            out.writeInt64 ((juce::int64) (dataBytes / 4));
            out.writeInt (0);
        }
        writeFmt (out, channels, rate);
        out.write ("data", 4);
        out.writeInt (rf64 ? -1 : (int) dataBytes);
        out << tone16 (false);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock aiff (juce::uint32 frames)
    {
        const auto audio = tone16 (true);
        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) (4 + 26 + 16 + audio.getSize()));
        out.write ("AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian (18);
        out.writeShortBigEndian (2);
        out.writeIntBigEndian ((int) frames);
        out.writeShortBigEndian (16);
        // 48000 as an 80-bit extended number.
        out.writeShortBigEndian (0x400e);
        out.writeInt64BigEndian ((juce::int64) 0xbb80000000000000ull);
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int) (8 + audio.getSize()));
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
        out << audio;
        return out.getMemoryBlock();
    }

    // The measurer's peak memory on any of these files. A sanitizer's shadow memory and quarantine
    // come on top of the program's own; a reader that believed the header would still need
    // gigabytes.
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr long memoryBoundMegabytes = 400;
   #else
    constexpr long memoryBoundMegabytes = 100;
   #endif

    struct Run
    {
        int status = -1;
        double seconds = 0.0;
        long peakMegabytes = 0;
        juce::var result;
        juce::String err;
    };

    // tonnika-measure --json on `file`, as a process of its own, with its peak resident memory.
    Run measure (const testaudio::TempFolder& folder, const juce::File& file)
    {
        const ChildArguments command (TONNIKA_BINARY_DIR "/tonnika-measure", { "--json", file.getFullPathName() });
        const auto out = folder.getFile ("out.json"), err = folder.getFile ("err.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, 2, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Run run;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        pid_t pid = -1;
        const auto spawned = posix_spawn (&pid, command.program(), &actions, nullptr, command.argv(), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (spawned != 0)
            return run;

        // Generous for a busy machine; a measurer that reads what the header claims takes far longer.
        rusage usage {};
        for (;;)
        {
            const auto waited = wait4 (pid, &run.status, WNOHANG, &usage);
            if (waited == pid)
                break;
            if (waited < 0 || juce::Time::getMillisecondCounterHiRes() - start > 60000)
            {
                kill (pid, SIGKILL);
                wait4 (pid, &run.status, 0, &usage);
                run.status = -1;
                break;
            }
            juce::Thread::sleep (5);
        }
        run.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        run.peakMegabytes = usage.ru_maxrss / 1024;
        const auto all = juce::JSON::parse (out.loadFileAsString());
        run.result = all.isArray() && all.size() == 1 ? all[0] : juce::var();
        run.err = err.loadFileAsString();
        return run;
    }
}

TEST (LyingHeaders, MemoryFollowsWhatTheFileHolds)
{
    const juce::String stoppedPartWay ("The file stopped part way through."),
                       couldNotRead ("Could not read this file. The format may not be supported.");
    struct Case
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
        juce::String errorText;
    };
    const Case cases[] = {
        { "a WAV claiming 2^32 bytes of data", "huge-data.wav", wave (false, 2, 48000, 0xffffffffu), stoppedPartWay },
        { "a WAV claiming 65535 channels", "many-channels.wav", wave (false, 65535, 48000, 96000), couldNotRead },
        { "a WAV claiming 4 GHz", "fast.wav", wave (false, 2, 4000000000u, 96000), couldNotRead },
        { "an AIFF promising 2^31 frames", "long.aiff", aiff (0x80000000u), stoppedPartWay },
        { "an RF64 whose ds64 claims 2^60 bytes", "huge.wav", wave (true, 2, 48000, 1ull << 60), stoppedPartWay },
    };

    testaudio::TempFolder folder;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto run = measure (folder, file);
        ASSERT_NE (run.status, -1) << "no result within a minute";
        ASSERT_TRUE (WIFEXITED (run.status)) << "ended by signal " << WTERMSIG (run.status) << "\n" << run.err;
        EXPECT_LT (run.peakMegabytes, memoryBoundMegabytes) << "after " << run.seconds << " s";
        ASSERT_TRUE (run.result.isObject()) << run.err;
        EXPECT_EQ (run.result["errorText"].toString(), c.errorText);
        std::cout << "[          ] " << c.what << ": \"" << run.result["errorText"].toString() << "\", "
                  << run.peakMegabytes << " MB, " << run.seconds << " s" << std::endl;
    }
}
