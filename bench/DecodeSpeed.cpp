// Speed of reading and measuring each format against FFmpeg's own decoding of the same file.
// Encodes a generated M-minute 48 kHz stereo source (a tone in one channel, pink noise in the other)
// with the ffmpeg command to every format the meter reads (WAV, FLAC, Ogg Vorbis, MP3, AAC, ALAC,
// Opus, WavPack, Windows Media), or takes the files given, then for each file times, in processor
// time, the best of N runs of:
//   open     opening a reader that reads from anywhere (which counts the exact length);
//   read     reading it front to back in 100 ms blocks through that reader;
//   measure  the whole measurement (measureFile: one pass, measured while decoded);
//   ffmpeg   `ffmpeg -i FILE -f null -`, FFmpeg decoding the file to nothing (a process of its own);
// and prints the measurement's ratio to FFmpeg's decoding.
//
//   decode_speed [--minutes M] [--repeat N] [FILE...]

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "ProcessorTime.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
    // The smallest processor time of `repeat` runs of `work`; negative when a run failed.
    double best (int repeat, const std::function<bool()>& work)
    {
        double fastest = 1.0e30;
        for (int i = 0; i < repeat; ++i)
        {
            const auto start = processorSeconds();
            if (! work())
                return -1.0;
            fastest = std::min (fastest, processorSeconds() - start);
        }
        return fastest;
    }

    juce::String quoted (const juce::File& f) { return "'" + f.getFullPathName() + "'"; }

    void timeFile (const juce::File& file, juce::AudioFormatManager& formats, int repeat)
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        const auto open = best (repeat, [&] {
            reader.reset (formats.createReaderFor (file));
            return reader != nullptr;
        });
        if (open < 0.0)
        {
            std::printf ("%-14s no reader\n", file.getFileName().toRawUTF8());
            return;
        }
        const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;

        const auto read = best (repeat, [&] {
            const auto block = (int) std::llround (reader->sampleRate * 0.1);
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, block);
            for (juce::int64 position = 0; position < reader->lengthInSamples; position += block)
            {
                const auto n = (int) std::min<juce::int64> (block, reader->lengthInSamples - position);
                if (! reader->read (&buffer, 0, n, position, true, true))
                    return false;
            }
            return true;
        });

        FileMeasurement record;
        const auto measure = best (repeat, [&] {
            record = measureFile (file.getFullPathName(), formats, -0.3, {});
            return record.measured;
        });

        const auto ffmpeg = best (repeat, [&] {
            return std::system (("ffmpeg -nostdin -v error -i " + quoted (file) + " -f null -").toRawUTF8()) == 0;
        });

        std::printf ("%-14s %7.3f %7.3f %8.3f %8.3f %7.2fx   %.1f s, %s, integrated %.2f LUFS\n",
                     file.getFileName().toRawUTF8(), open, read, measure, ffmpeg,
                     measure > 0.0 && ffmpeg > 0.0 ? measure / ffmpeg : 0.0, seconds,
                     record.measured ? "measured" : record.errorText.toRawUTF8(), record.integratedLufs);
    }
}

int main (int argc, char** argv)
{
    double minutes = 10.0;
    int repeat = 3;
    juce::Array<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String (argv[i]);
        if (arg == "--minutes" && i + 1 < argc)
            minutes = std::atof (argv[++i]);
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max (1, std::atoi (argv[++i]));
        else
            files.add (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i])));
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("decode-speed", {}, false);
    if (files.isEmpty())
    {
        folder.createDirectory();
        const auto source = folder.getChildFile ("wav.wav");
        const auto length = juce::String (minutes * 60.0);
        const auto made = std::system (("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=220:r=48000:d=" + length
                                        + " -f lavfi -i anoisesrc=color=pink:r=48000:a=0.2:d=" + length
                                        + " -filter_complex amerge=inputs=2 -c:a pcm_s24le " + quoted (source)).toRawUTF8());
        files.add (source);
        const char* const encodings[][2] = {
            { "flac.flac", "-c:a flac" },          { "vorbis.ogg", "-c:a libvorbis -q:a 5" },
            { "mp3.mp3", "-c:a libmp3lame -b:a 256k" }, { "aac.m4a", "-c:a aac -b:a 192k" },
            { "alac.m4a", "-c:a alac" },           { "opus.opus", "-c:a libopus -b:a 128k" },
            { "wavpack.wv", "-c:a wavpack" },      { "wma.wma", "-c:a wmav2 -b:a 192k" },
        };
        for (auto& [name, args] : encodings)
        {
            const auto file = folder.getChildFile (name);
            if (made != 0 || std::system (("ffmpeg -nostdin -v error -y -i " + quoted (source) + " " + args + " "
                                           + quoted (file)).toRawUTF8()) != 0)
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
    std::printf ("processor seconds, best of %d\n%-14s %7s %7s %8s %8s %8s\n", repeat, "file", "open", "read",
                 "measure", "ffmpeg", "ratio");
    for (auto& file : files)
        timeFile (file, formats, repeat);

    folder.deleteRecursively();
    return 0;
}
