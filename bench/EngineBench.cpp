// Measures one 10-minute 48 kHz stereo 24-bit WAV (generated, or given on the command line) with:
//   our driver (measureFile: everything, single thread);
//   our engine alone on the decoded samples (both meter engines and the stereo picture);
//   libebur128 with I, LRA, sample peak and true peak on the same decoded float samples;
//   ffmpeg -af ebur128=peak=true+sample, single thread.
// Prints each one's seconds, times real time, and our ratio against the others.
// With --true-peak precise, ours also find the precise true peak (what tonnika-measure --true-peak precise adds).
//
// With --loud the generated programme is driven into a soft clipper just under full scale, as a loud
// master is: nearly every block comes within a dB of the highest true peak.
//
// Each is timed N times (--repeat, default 1) and its fastest run in processor time is reported:
// on a shared machine the slower runs measure the neighbours. --ours-only leaves out libebur128 and
// ffmpeg, so that the whole process can be timed from outside against another build of ours.
//
//   engine_bench [--minutes M] [--repeat N] [--keep] [--loud] [--true-peak precise] [--ours-only] [FILE]

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterEngine.h"
#include "engine/PreciseTruePeak.h"
#include "ProcessorTime.h"

#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    // Wall-clock and processor time: on a shared machine the processor time is the fair figure.
    struct Times
    {
        double wall = 0.0, cpu = 0.0;
    };

    double wallNow()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    struct Stopwatch
    {
        double wall = wallNow(), cpu = processorSeconds();
        Times elapsed() const { return { wallNow() - wall, processorSeconds() - cpu }; }
    };

    // The run of `work` with the least processor time, of `repeat` runs.
    Times fastest (int repeat, const std::function<void()>& work)
    {
        Times best { 0.0, 1.0e30 };
        for (int i = 0; i < repeat; ++i)
        {
            Stopwatch watch;
            work();
            const auto t = watch.elapsed();
            if (t.cpu < best.cpu)
                best = t;
        }
        return best;
    }

    // Programme-like material: a few tones under slow swells, decorrelated noise, bursts and pauses.
    // `loud`: as a loud master, the swells squeezed to a few dB, the noise dulled a little, and all of
    // it driven into a soft clipper that tops out at -0.3 dBFS, so that most blocks peak near the top.
    bool writeDynamicWav (const juce::File& file, double rate, double seconds, bool loud)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();

        juce::Random random (42);
        const int block = 4800;
        std::vector<float> left ((size_t) block), right ((size_t) block);
        const float* channels[] = { left.data(), right.data() };
        const auto total = (juce::int64) (seconds * rate);
        double phase[3] = {}, dull = 0.0;
        const double freq[3] = { 110.0, 440.0, 2500.0 };
        for (juce::int64 start = 0; start < total; start += block)
        {
            const auto t = (double) start / rate;
            const auto swell = loud ? juce::Decibels::decibelsToGain (-8.0 + 1.5 * std::sin (t * 0.21) + 0.5 * std::sin (t * 1.7))
                                    : juce::Decibels::decibelsToGain (-20.0 + 9.0 * std::sin (t * 0.21) + 4.0 * std::sin (t * 1.7));
            const bool pause = std::fmod (t, 47.0) > 45.5;
            const bool burst = std::fmod (t, 5.3) < 0.4;
            for (int i = 0; i < block; ++i)
            {
                double tone = 0.0;
                for (int k = 0; k < 3; ++k)
                {
                    phase[k] += 2.0 * M_PI * freq[k] / rate;
                    tone += std::sin (phase[k]) / (k + 1);
                }
                // The noise draws numbers only in bursts, so that the programme stays the one measured before.
                if (burst)
                    dull = loud ? 0.5 * dull + 0.5 * (random.nextFloat() - 0.5f) : random.nextFloat() - 0.5f;
                const auto common = 0.5 * tone * swell + (burst ? 0.3 * dull : 0.0);
                const auto gain = pause ? 0.0 : 1.0;
                auto l = gain * (common + 0.05 * swell * (random.nextFloat() - 0.5f));
                auto r = gain * (0.8 * common + 0.05 * swell * (random.nextFloat() - 0.5f));
                if (loud)
                {
                    l = 0.966 * std::tanh (3.0 * l);
                    r = 0.966 * std::tanh (3.0 * r);
                }
                left[(size_t) i] = (float) l;
                right[(size_t) i] = (float) r;
            }
            const auto n = (int) std::min<juce::int64> (block, total - start);
            if (! writer->writeFromFloatArrays (channels, 2, n))
                return false;
        }
        return true;
    }

    void report (const char* name, Times t, double audioSeconds)
    {
        std::printf ("%-44s %8.3f s cpu %7.1fx real time   (%6.3f s wall)\n", name, t.cpu, audioSeconds / t.cpu, t.wall);
    }
}

int main (int argc, char** argv)
{
    double minutes = 10.0;
    int repeat = 1;
    bool keep = false, loud = false, oursOnly = false;
    MeasureFileOptions options;
    juce::File file;
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--minutes" && i + 1 < argc)
            minutes = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--keep")
            keep = true;
        else if (arg == "--loud")
            loud = true;
        else if (arg == "--ours-only")
            oursOnly = true;
        else if (arg == "--true-peak" && i + 1 < argc)
            options.precisePeak = juce::String (argv[++i]) == "precise";
        else
            file = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    const bool generated = file == juce::File();
    if (generated)
    {
        // A name of its own, so that benchmarks run side by side never share (or delete) one file.
        file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tonnika-bench", ".wav", false);
        std::printf ("writing %.1f minutes of 48 kHz stereo 24-bit audio to %s\n", minutes, file.getFullPathName().toRawUTF8());
        if (! writeDynamicWav (file, 48000.0, minutes * 60.0, loud))
            return 1;
    }

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);

    // Ours, the whole driver: reading, both meter engines, the picture, the histories.
    {
        juce::MemoryBlock warm;   // read once, so every contender finds the file in the page cache
        file.loadFileAsData (warm);
    }
    FileMeasurement record;
    ChannelFigures figures;
    const auto ours = fastest (repeat, [&]
    {
        record = measureFileWithOptions (file.getFullPathName(), formats, -0.3, {}, options, &figures);
    });
    if (! record.measured)
    {
        std::printf ("could not measure %s: %s\n", file.getFullPathName().toRawUTF8(), record.errorText.toRawUTF8());
        return 1;
    }
    const auto audioSeconds = record.durationSeconds;
    std::printf ("%s: %.1f s, I %.2f LUFS, LRA %.2f LU, TP %.2f / %.2f dBTP, peak %.2f dBFS\n\n",
                 file.getFileName().toRawUTF8(), audioSeconds, record.integratedLufs, record.loudnessRangeLu,
                 record.truePeakLeftDbtp, record.truePeakRightDbtp, record.samplePeakMaxDbfs);
    if (options.precisePeak)
        std::printf ("precise true peak %.3f dBTP\n", figures.preciseTruePeakDbtp());

    // The decoded samples, for the engines that do not read files themselves.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    const auto frames = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> decoded (2, frames);
    reader->read (&decoded, 0, frames, 0, true, true);
    reader.reset();

    // Ours on the decoded samples: what the driver does per block, without the reading.
    PreciseTruePeak::Work searched[2];
    const auto oursDecoded = fastest (repeat, [&]
    {
        MeterEngine engine, monoEngine;
        PreciseTruePeak precise[2];
        engine.prepare (48000.0, 2);
        monoEngine.prepare (48000.0, 1, true);
        FileMeasurement picture;
        MeterReadings readings, monoReadings;
        double mid = 0.0, side = 0.0;
        for (int pos = 0; pos < frames; pos += 4800)
        {
            const auto n = std::min (4800, frames - pos);
            const float* ch[] = { decoded.getReadPointer (0, pos), decoded.getReadPointer (1, pos) };
            engine.beginBlock();
            MeterEngine::processWithMonoSum (engine, monoEngine, ch, n);
            engine.endBlock (readings);
            picture.accumulateImage (ch, n, 2, mid, side);
            if (options.precisePeak)
                for (int c = 0; c < 2; ++c)
                    precise[c].add (ch[c], n, engine.blockTruePeakBound (c));
        }
        if (options.precisePeak)
            for (int c = 0; c < 2; ++c)
            {
                precise[c].finish();
                searched[c] = precise[c].work();
            }
        engine.computeGatedReadings (readings);
        monoEngine.computeGatedReadings (monoReadings);
    });
    if (options.precisePeak)
        for (const auto& w : searched)
            std::printf ("precise search: %.1f%% of the samples searched, %lld points near the top, %lld followed\n",
                         100.0 * (double) w.searchedSamples / (double) std::max<int64_t> (1, w.samples),
                         (long long) w.candidates, (long long) w.refined);

    if (oursOnly)
    {
        report ("ours: measureFile (reading + everything)", ours, audioSeconds);
        report ("ours: engines only, decoded samples", oursDecoded, audioSeconds);
        if (generated && ! keep)
            file.deleteFile();
        return 0;
    }

    // libebur128 on the same samples, interleaved as it takes them (the interleaving is not timed).
    std::vector<float> interleaved ((size_t) frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        interleaved[(size_t) i * 2] = decoded.getSample (0, i);
        interleaved[(size_t) i * 2 + 1] = decoded.getSample (1, i);
    }
    double ebuI = 0.0, ebuLra = 0.0, ebuTp = 0.0;
    const auto libebur128 = fastest (repeat, [&]
    {
        ebuTp = 0.0;
        auto* st = ebur128_init (2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK);
        for (int pos = 0; pos < frames; pos += 4800)
            ebur128_add_frames_float (st, interleaved.data() + (size_t) pos * 2, (size_t) std::min (4800, frames - pos));
        ebur128_loudness_global (st, &ebuI);
        ebur128_loudness_range (st, &ebuLra);
        double tp = 0.0, sp = 0.0;
        for (unsigned c = 0; c < 2; ++c)
        {
            ebur128_true_peak (st, c, &tp);
            ebur128_sample_peak (st, c, &sp);
            ebuTp = std::max (ebuTp, tp);
        }
        ebur128_destroy (&st);
    });

    // FFmpeg's filter, reading and decoding the file itself, on one thread.
    const auto command = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -filter_threads 1 -i '"
                         + file.getFullPathName() + "' -af ebur128=peak=true+sample -f null - 2>/dev/null";
    int ffmpegStatus = 0;
    const auto ffmpeg = fastest (repeat, [&] { ffmpegStatus |= std::system (command.toRawUTF8()); });

    report ("ours: measureFile (reading + everything)", ours, audioSeconds);
    report ("ours: engines only, decoded samples", oursDecoded, audioSeconds);
    report ("libebur128: I+LRA+sample+true peak, decoded", libebur128, audioSeconds);
    if (ffmpegStatus == 0)
        report ("ffmpeg -af ebur128=peak=true+sample", ffmpeg, audioSeconds);
    else
        std::printf ("ffmpeg did not run\n");

    std::printf ("\nlibebur128: I %.2f LUFS, LRA %.2f LU, TP %.2f dBTP\n", ebuI, ebuLra, 20.0 * std::log10 (ebuTp));
    std::printf ("speed-up in processor time, measureFile against libebur128: %.2fx; engines only against libebur128: %.2fx\n",
                 libebur128.cpu / ours.cpu, libebur128.cpu / oursDecoded.cpu);
    if (ffmpegStatus == 0)
        std::printf ("speed-up in processor time, measureFile against ffmpeg: %.2fx\n", ffmpeg.cpu / ours.cpu);

    if (generated && ! keep)
        file.deleteFile();
    return 0;
}
