// Memory and speed of tonnika-measure's batch, run as scripts run it (a separate process):
//   memory: one long file followed by many short ones, --jobs 2, in the table, JSON and album forms:
//           the peak resident memory of the process (it must stay under 64 MB, whatever the order
//           of slow and fast files);
//   speed:  twelve one-minute files with --jobs 1 and --jobs 2: wall time and the speed-up.
// Files are generated into a temporary folder (about 0.5 GB for the defaults) and deleted after.
//
//   measure_batch_bench [--long-minutes M] [--short N] [--speed-files N] [--speed-minutes M] [--keep]

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // Noise with a slow swell, so that loudness, range and peaks all have work to do.
    bool writeFile (const juce::File& file, double seconds, int seed)
    {
        constexpr double rate = 48000.0;
        juce::WavAudioFormat wav;
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            out != nullptr ? wav.createWriterFor (out.get(), rate, 2, 16, {}, 0) : nullptr);
        if (writer == nullptr)
            return false;
        out.release(); // the writer owns it now

        juce::Random random (seed);
        juce::AudioBuffer<float> block (2, 4800);
        const auto total = (juce::int64) (seconds * rate);
        for (juce::int64 done = 0; done < total;)
        {
            const auto n = (int) std::min<juce::int64> (block.getNumSamples(), total - done);
            for (int i = 0; i < n; ++i)
            {
                const auto t = (double) (done + i) / rate;
                const auto gain = (float) (0.1 * (1.2 + std::sin (t * 0.3 + seed)));
                block.setSample (0, i, gain * (random.nextFloat() * 2.0f - 1.0f));
                block.setSample (1, i, gain * (random.nextFloat() * 2.0f - 1.0f));
            }
            if (! writer->writeFromAudioSampleBuffer (block, 0, n))
                return false;
            done += n;
        }
        return true;
    }

    struct Run
    {
        int status = -1;
        double seconds = 0.0, cpuSeconds = 0.0;
        long peakKilobytes = 0;
    };

    // Runs the measurer with its output thrown away; the peak memory is the child's own.
    Run measure (const juce::StringArray& arguments)
    {
        std::vector<std::string> args { TONNIKA_MEASURE_PATH };
        for (auto& a : arguments)
            args.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        Run run;
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        {
            int status = 0;
            rusage usage {};
            wait4 (child, &status, 0, &usage);
            run.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            run.peakKilobytes = usage.ru_maxrss;
            run.cpuSeconds = (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
                             + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
        }
        run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        posix_spawn_file_actions_destroy (&actions);
        return run;
    }

    double argument (int argc, char** argv, const char* name, double fallback)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp (argv[i], name) == 0)
                return std::atof (argv[i + 1]);
        return fallback;
    }
}

int main (int argc, char** argv)
{
    const auto longMinutes = argument (argc, argv, "--long-minutes", 20.0);
    const auto shortCount = (int) argument (argc, argv, "--short", 600);
    const auto speedFiles = (int) argument (argc, argv, "--speed-files", 12);
    const auto speedMinutes = argument (argc, argv, "--speed-minutes", 1.0);
    bool keep = false;
    for (int i = 1; i < argc; ++i)
        keep = keep || std::strcmp (argv[i], "--keep") == 0;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tonnika-batch-bench", "");
    folder.createDirectory();
    std::printf ("files in %s\n", folder.getFullPathName().toRawUTF8());

    juce::StringArray batch;
    batch.add (folder.getChildFile ("long.wav").getFullPathName());
    std::printf ("writing a %.0f-minute file and %d short ones...\n", longMinutes, shortCount);
    bool written = writeFile (folder.getChildFile ("long.wav"), longMinutes * 60.0, 1);
    for (int i = 0; written && i < shortCount; ++i)
    {
        const auto file = folder.getChildFile ("short/" + juce::String (i).paddedLeft ('0', 4) + ".wav");
        file.getParentDirectory().createDirectory();
        written = writeFile (file, 1.0 + (i % 7) * 0.3, 100 + i);
        batch.add (file.getFullPathName());
    }
    juce::StringArray speed;
    for (int i = 0; written && i < speedFiles; ++i)
    {
        const auto file = folder.getChildFile ("minute/" + juce::String (i).paddedLeft ('0', 2) + ".wav");
        file.getParentDirectory().createDirectory();
        written = writeFile (file, speedMinutes * 60.0, 1000 + i);
        speed.add (file.getFullPathName());
    }
    if (! written)
    {
        std::printf ("could not write the files\n");
        return 1;
    }

    std::printf ("\nmemory: 1 file of %.0f min, then %d short ones, --jobs 2\n", longMinutes, shortCount);
    bool withinBudget = true;
    for (auto form : { "", "--json", "--csv --album" })
    {
        auto arguments = juce::StringArray::fromTokens (form, " ", "");
        arguments.removeEmptyStrings();
        arguments.addArray ({ "--jobs", "2" });
        arguments.addArray (batch);
        const auto run = measure (arguments);
        const auto megabytes = (double) run.peakKilobytes / 1024.0;
        withinBudget = withinBudget && run.status == 0 && megabytes < 64.0;
        std::printf ("  %-14s peak RSS %6.1f MB  %6.1f s  exit %d%s\n", *form ? form : "(table)", megabytes, run.seconds,
                     run.status, megabytes < 64.0 ? "" : "  OVER 64 MB");
    }

    std::printf ("\nspeed: %d files of %.0f min\n", speedFiles, speedMinutes);
    double oneJob = 0.0;
    for (auto jobs : { "1", "2" })
    {
        auto arguments = juce::StringArray { "--jobs", jobs };
        arguments.addArray (speed);
        const auto run = measure (arguments);
        if (oneJob == 0.0)
            oneJob = run.seconds;
        // On a machine shared with other work the wall time says little alone: the processor time
        // over the wall time shows how many cores the run kept busy.
        std::printf ("  --jobs %s  %6.2f s wall  %6.2f s cpu (%.2f cores)  %5.0fx real time  peak RSS %5.1f MB  speed-up %.2f\n",
                     jobs, run.seconds, run.cpuSeconds, run.cpuSeconds / run.seconds,
                     speedFiles * speedMinutes * 60.0 / run.seconds, (double) run.peakKilobytes / 1024.0,
                     oneJob / run.seconds);
    }

    if (! keep)
        folder.deleteRecursively();
    return withinBudget ? 0 : 1;
}
