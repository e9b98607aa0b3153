// Paint and reading costs of the analysis pages on a long file. Builds a 3-hour 48 kHz stereo
// record in memory (noisy histories, every cell of the density picture filled, a few hundred
// true-peak overs), then times, as medians over many runs:
//   - a paint of the Loudness page and of the Levels page at Large (scale 1.5) into an image with
//     the software renderer, stopped and playing (marker mid-file, 100 ms overlay on the scope);
//   - the readings at the marker (integrated loudness up to it, peaks, overs), as a tick needs them.
// Times are this thread's processor time, so a busy machine disturbs them less.
//
//   pages_bench [--runs N]

#include "pages/LevelsPage.h"
#include "pages/LoudnessPage.h"
#include "pages/PageReadings.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    FileMeasurement makeLongRecord()
    {
        constexpr double seconds = 3.0 * 3600.0;
        FileMeasurement r;
        r.fileName = "three-hours.wav";
        r.sampleRate = 48000.0;
        r.channelsMeasured = 2;
        r.lengthInSamples = (juce::int64) (seconds * 48000.0);
        r.durationSeconds = seconds;
        r.measured = true;
        r.integratedLufs = -16.0;
        r.loudnessRangeLu = 9.0;
        r.hasLoudnessRange = true;
        r.rangeLowLufs = -24.0;
        r.rangeHighLufs = -15.0;
        r.monoLossLu = 1.1;

        juce::Random random (7);
        const auto blocks = (int) (seconds * 10.0);
        float momentary = -18.0f, shortTerm = -18.0f;
        double overLevel = -0.3;
        for (int i = 0; i < blocks; ++i)
        {
            momentary = juce::jlimit (-60.0f, -3.0f, momentary + (random.nextFloat() - 0.5f) * 6.0f);
            shortTerm = juce::jlimit (-50.0f, -5.0f, shortTerm * 0.9f + momentary * 0.1f);
            r.momentaryHistory.add (i < 3 ? -200.0f : momentary);
            r.shortTermHistory.add (i < 29 ? -200.0f : shortTerm);
            r.samplePeakLeftHistory.add (juce::jmin (0.5f, momentary + 12.0f + random.nextFloat() * 4.0f));
            r.samplePeakRightHistory.add (juce::jmin (0.5f, momentary + 11.0f + random.nextFloat() * 4.0f));
            r.truePeakLeftHistory.add (r.samplePeakLeftHistory.getLast() + 0.3f);
            r.truePeakRightHistory.add (r.samplePeakRightHistory.getLast() + 0.3f);
            r.correlationHistory.add (random.nextFloat() * 1.6f - 0.6f);
            if (i % 360 == 100)
            {
                overLevel += 0.005;
                r.truePeakOvers.add ({ i * 0.1, overLevel });
            }
        }
        r.truePeakLeftDbtp = r.truePeakRightDbtp = overLevel;
        r.samplePeakMaxDbfs = 0.5;

        // Every cell filled, brighter towards the centre.
        for (int row = 0; row < FileMeasurement::imageSize; ++row)
            for (int column = 0; column < FileMeasurement::imageSize; ++column)
            {
                const auto d = std::hypot (row - 128.0, column - 128.0);
                const auto count = (juce::uint32) (1 + 1.0e6 * std::exp (-d / 12.0) + random.nextInt (50));
                r.imageDensity[row * FileMeasurement::imageSize + column] = count;
                r.imageDensityMax = std::max (r.imageDensityMax, count);
            }
        return r;
    }

    // Processor time of this thread, so that other work on a busy machine does not count.
    double threadMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
    }

    // The median and, for a machine busy with other work, the fastest run.
    struct Timing { double median, fastest; };

    Timing time (int runs, const std::function<void()>& work)
    {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = threadMs();
            work();
            times.push_back (threadMs() - start);
        }
        std::sort (times.begin(), times.end());
        return { times[(size_t) runs / 2], times.front() };
    }

    void print (const char* what, Timing t)
    {
        std::printf ("  %-24s %8.3f ms median %8.3f ms fastest\n", what, t.median, t.fastest);
    }

    // With `from` at 0 the page is stopped; otherwise the marker moves on by 1.6 s (16x) before
    // each paint, as at every timer tick while playing, so the readings change as they do then.
    template <typename Page>
    Timing paintTime (Page& page, int baseHeight, int runs, double from = 0.0)
    {
        const float scale = 1.5f;
        page.setScale (scale);
        page.setSize (juce::roundToInt (860.0f * scale), juce::roundToInt ((float) baseHeight * scale));
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xffe4e0da));
            // The first paint may build what is kept between paints; it is not a steady-state paint.
            page.paint (g);
        }
        // The page alone (it is not opaque: the panel under it paints the paper).
        int tick = 0;
        return time (runs, [&]
        {
            if (from > 0.0)
                page.setPlayhead (from + 1.6 * ++tick, true);
            juce::Graphics g (image);
            page.paint (g);
        });
    }
}

int main (int argc, char** argv)
{
    int runs = 101;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--runs")
            runs = std::max (1, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI gui;
    const auto shared = std::make_shared<const FileMeasurement> (makeLongRecord());
    const auto& record = *shared;
    std::printf ("3-hour record: %d entries per history, %d overs, density max %u\n",
                 record.momentaryHistory.size(), record.truePeakOvers.size(), (unsigned) record.imageDensityMax);

    LoudnessPage loudness;
    loudness.setRecord (shared);
    LevelsPage levels;
    levels.setRecord (shared);

    std::printf ("paint at Large (1.5), %d runs:\n", runs);
    print ("Loudness page, stopped", paintTime (loudness, 520, runs));
    print ("Levels page, stopped", paintTime (levels, 856, runs));

    const double marker = 2.0 * 3600.0 + 1234.56;
    loudness.setPlayhead (marker, true);
    levels.setPlayhead (marker, true);
    std::vector<float> left (4800), right (4800);
    juce::Random random (3);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 1.2f - 0.6f;
        right[i] = left[i] * 0.7f + random.nextFloat() * 0.2f - 0.1f;
    }
    levels.setScopeOverlay (left.data(), right.data(), (int) left.size());
    print ("Loudness page, playing", paintTime (loudness, 520, runs, marker));
    print ("Levels page, playing", paintTime (levels, 856, runs, marker));

    // A tick's readings, with the marker moving on by 1.6 s (16x) from one tick to the next.
    std::printf ("readings at a moving marker (from %.2f s, about %d entries up to it), %d runs:\n", marker,
                 (int) (marker * 10.0) + 1, runs);
    double gateMs = 0.0;
    {
        const auto start = threadMs();
        const GatedLoudness gate (record.momentaryHistory, meterrules::wholeBlocks (record));
        gateMs = threadMs() - start;
        volatile double sink = 0.0;
        int tick = 0;
        const auto next = [&] { return marker + 1.6 * (tick++ % 500); };
        print ("Loudness readings", time (runs, [&] { sink = sink + pagereadings::loudnessAt (&record, gate, true, next()).integrated; }));
        print ("Levels readings", time (runs, [&] { sink = sink + pagereadings::levelsAt (&record, true, next()).peakLeft; }));
    }
    std::printf ("  (once per record: making the history ready for gating %.3f ms)\n", gateMs);
    return 0;
}
