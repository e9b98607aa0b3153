// The window's measuring queue on an album: twelve one-minute files (44.1 kHz stereo FLAC) through
// the queue with one worker and with as many as the window uses, headless (the queue, not the
// window). Each run is a process of its own, so its peak memory is its own.
//
//   build/bench/queue_batch_bench [--files 12] [--seconds 60]
//
// Prints each run's wall time, processor time and peak resident memory, and the speed-up.
#include "panel/MeasuringQueue.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <sys/resource.h>

namespace juce::detail { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
    // Milliseconds; wall times are divided by 1000 to give seconds.
    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    // Only this process's own user and system time, with the microsecond parts scaled and added to
    // the seconds.
    double processorSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    double peakMegabytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        // On Linux ru_maxrss is in kilobytes, so 204800 prints as 200.0 MB.
        return (double) usage.ru_maxrss / 1024.0;
    }

    // Programme-like material: pink-ish noise with a slow level change and a tone, different per file.
    bool writeFile (const juce::File& file, int seconds, int seed)
    {
        const double rate = 44100.0;
        juce::FlacAudioFormat flac;
        // A JUCE FileOutputStream appends to a file that exists, so an old file is removed first.
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> out (new juce::FileOutputStream (file));
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (out.get(), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return false;
        // The stream is released only once the writer exists, because the writer owns it from then
        // on; on failure the unique_ptr still deletes it.
        out.release();

        juce::Random random (seed);
        // Blocks of 4410 samples are 0.1 s at 44.1 kHz, hence ten blocks a second: 60 s gives 600
        // blocks.
        juce::AudioBuffer<float> block (2, 4410);
        float lowL = 0.0f, lowR = 0.0f;
        for (int b = 0; b < seconds * 10; ++b)
        {
            // The level swings between 0.02 and 0.18 over time, with a starting phase set by the
            // seed.
            const auto level = 0.1f + 0.08f * std::sin ((float) b * 0.05f + (float) seed);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                // A one-pole low-pass of white noise (0.95 kept, 0.05 new), scaled by 4 below,
                // gives the low-heavy noise.
                lowL = 0.95f * lowL + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                lowR = 0.95f * lowR + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
                // seed % 3 multiplies the tone's phase step by 1, 2 or 3, so neighbouring files
                // differ.
                const auto tone = 0.05f * std::sin ((float) (b * 4410 + i) * 0.0627f * (float) (1 + seed % 3));
                block.setSample (0, i, level * (4.0f * lowL + random.nextFloat() * 0.3f - 0.15f) + tone);
                block.setSample (1, i, level * (4.0f * lowR + random.nextFloat() * 0.3f - 0.15f) + tone);
            }
            // A failed write stops the file, and main then gives up with exit status 1.
            if (! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
                return false;
        }
        return true;
    }

    // One run in this process: the files through a queue with `workers` workers.
    int runQueue (const juce::StringArray& paths, int workers)
    {
        // Sets up the message manager so that the queue's messages can be dispatched on this
        // thread.
        juce::ScopedJuceInitialiser_GUI messages;
        const auto start = now();
        const auto cpuStart = processorSeconds();
        // Built after both clocks start, so the queue's setup is counted too.
        MeasuringQueue queue (workers);
        queue.enqueue (paths);
        // With nothing pending, the dispatch returns false and the loop sleeps 1 ms rather than
        // spinning.
        while (queue.isMeasuring())
            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        const auto wall = (now() - start) / 1000.0;
        int measured = 0;
        for (auto& r : queue.collect ({}))
            measured += r->measured ? 1 : 0;
        // One line of four numbers (measured, wall, processor, peak), which runChild reads back in
        // that order.
        std::printf ("%d %.3f %.3f %.1f\n", measured, wall, processorSeconds() - cpuStart, peakMegabytes());
        return measured == paths.size() ? 0 : 1;
    }

    // All fields default to zero, so a child that never starts shows nothing measured.
    struct Run
    {
        int measured = 0;
        double wall = 0.0, cpu = 0.0, peakMb = 0.0;
    };

    Run runChild (const juce::String& self, const juce::File& folder, int workers)
    {
        juce::ChildProcess child;
        Run run;
        // Runs this same executable in main's --run mode with the folder and the worker count.
        if (! child.start (juce::StringArray { self, "--run", folder.getFullPathName(), juce::String (workers) }))
            return run;
        // A missing token reads as an empty string and so gives 0.
        const auto tokens = juce::StringArray::fromTokens (child.readAllProcessOutput(), " \n", {});
        run.measured = tokens[0].getIntValue();
        run.wall = tokens[1].getDoubleValue();
        run.cpu = tokens[2].getDoubleValue();
        run.peakMb = tokens[3].getDoubleValue();
        return run;
    }
}

int main (int argc, char** argv)
{
    // Child mode is used only with exactly three arguments after the program name.
    if (argc == 4 && juce::String (argv[1]) == "--run")
    {
        juce::StringArray paths;
        for (auto& f : juce::File (argv[2]).findChildFiles (juce::File::findFiles, false, "*.flac"))
            paths.add (f.getFullPathName());
        // A case-sensitive ascending sort, so the order is fixed: track01 before track02.
        paths.sort (false);
        return runQueue (paths, juce::String (argv[3]).getIntValue());
    }

    // Arguments are read in pairs; unknown names are skipped and values below 1 become 1.
    int files = 12, seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) == "--files")
            files = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (juce::String (argv[i]) == "--seconds")
            seconds = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
    }

    // The counts are part of the name, so 12 files of 60 s use "...-12x60" and other sizes get
    // folders of their own.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tonnika-queue-bench-" + juce::String (files) + "x" + juce::String (seconds));
    // The .made marker is created last, so a half-written set is deleted and written again.
    if (! folder.getChildFile (".made").existsAsFile())
    {
        folder.deleteRecursively();
        folder.createDirectory();
        for (int i = 0; i < files; ++i)
            if (! writeFile (folder.getChildFile ("track" + juce::String (i + 1).paddedLeft ('0', 2) + ".flac"), seconds, i))
                return 1;
        folder.getChildFile (".made").create();
    }

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto all = MeasuringQueue::defaultWorkers();
    std::printf ("%d files of %d s (44.1 kHz stereo FLAC) through the measuring queue, on %d cores\n",
                 files, seconds, juce::SystemStats::getNumCpus());
    // The runs happen one after the other, each in its own process, so they don't compete.
    const auto one = runChild (self, folder, 1);
    const auto many = runChild (self, folder, all);
    for (auto [workers, run] : { std::pair { 1, one }, { all, many } })
        std::printf ("  %d worker%s: %d measured, %.2f s wall, %.2f s processor, peak %.1f MB\n", workers,
                     workers == 1 ? " " : "s", run.measured, run.wall, run.cpu, run.peakMb);
    // A failed child reports a wall time of 0, and this check avoids dividing by it.
    if (many.wall > 0.0)
        std::printf ("speed-up with %d workers: %.2fx\n", all, one.wall / many.wall);
    return one.measured == files && many.measured == files ? 0 : 1;
}
