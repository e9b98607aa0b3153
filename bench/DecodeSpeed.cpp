// Speed of the FFmpeg-backed reader. Encodes a generated M-minute 48 kHz stereo source with the
// ffmpeg command to WMA, AAC in M4A, ALAC in M4A, Opus and WavPack (or takes the files given), then
// for each file times: opening the reader (which counts the exact length), reading it front to back
// in 100 ms blocks, and the whole measurement (measureFile). Prints seconds, wall and processor,
// and times real time.
//
//   decode_speed [--minutes M] [FILE...]

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
    struct Stopwatch
    {
        static double wallNow() { return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count(); }
        static double cpuNow()
        {
            timespec t {};
            clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
            return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
        }

        double wall = wallNow(), cpu = cpuNow();
        void print (const char* what, double audioSeconds) const
        {
            const auto w = wallNow() - wall, c = cpuNow() - cpu;
            std::printf ("  %-8s %7.3f s wall %7.3f s cpu  %7.0fx real time (cpu)\n", what, w, c, audioSeconds / std::max (c, 1e-9));
        }
    };

    void timeFile (const juce::File& file, juce::AudioFormatManager& formats)
    {
        std::printf ("%s\n", file.getFileName().toRawUTF8());
        Stopwatch opening;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            std::printf ("  no reader\n");
            return;
        }
        const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;
        opening.print ("open", seconds);

        Stopwatch reading;
        const auto block = (int) std::llround (reader->sampleRate * 0.1);
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, block);
        for (juce::int64 position = 0; position < reader->lengthInSamples; position += block)
        {
            const auto n = (int) std::min<juce::int64> (block, reader->lengthInSamples - position);
            if (! reader->read (&buffer, 0, n, position, true, true))
            {
                std::printf ("  read failed at sample %lld\n", (long long) position);
                return;
            }
        }
        reading.print ("read", seconds);

        Stopwatch measuring;
        const auto record = measureFile (file.getFullPathName(), formats, -0.3, {});
        measuring.print ("measure", seconds);
        std::printf ("  %.1f s of audio, %s, integrated %.2f LUFS\n", seconds,
                     record.measured ? "measured" : record.errorText.toRawUTF8(), record.integratedLufs);
    }
}

int main (int argc, char** argv)
{
    double minutes = 10.0;
    juce::Array<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        if (juce::String (argv[i]) == "--minutes" && i + 1 < argc)
            minutes = std::atof (argv[++i]);
        else
            files.add (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i])));
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("decode-speed", {}, false);
    if (files.isEmpty())
    {
        folder.createDirectory();
        const auto source = folder.getChildFile ("source.wav");
        const auto length = juce::String (minutes * 60.0);
        const auto made = std::system (("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=220:r=48000:d=" + length
                                        + " -f lavfi -i anoisesrc=color=pink:r=48000:a=0.2:d=" + length
                                        + " -filter_complex amerge=inputs=2 -c:a pcm_s24le '" + source.getFullPathName() + "'").toRawUTF8());
        const char* const encodings[][2] = { { "wma.wma", "-c:a wmav2 -b:a 192k" }, { "aac.m4a", "-c:a aac -b:a 192k" },
                                             { "alac.m4a", "-c:a alac" }, { "opus.opus", "-c:a libopus -b:a 128k" },
                                             { "wavpack.wv", "-c:a wavpack" } };
        for (auto& [name, args] : encodings)
        {
            const auto file = folder.getChildFile (name);
            if (made != 0 || std::system (("ffmpeg -nostdin -v error -y -i '" + source.getFullPathName() + "' " + args + " '"
                                           + file.getFullPathName() + "'").toRawUTF8()) != 0)
            {
                std::printf ("could not encode %s with ffmpeg\n", name);
                folder.deleteRecursively();
                return 1;
            }
            files.add (file);
        }
    }

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    for (auto& file : files)
        timeFile (file, formats);

    folder.deleteRecursively();
    return 0;
}
