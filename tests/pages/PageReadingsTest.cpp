#include "pages/PageReadings.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterEngine.h"
#include "engine/MeterRules.h"
#include "PageTestSupport.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

using pagereadings::gatedLoudnessUpTo;
using pagereadings::peakUpTo;

namespace
{
    juce::Array<float> history (std::initializer_list<std::pair<int, float>> runs)
    {
        juce::Array<float> h;
        for (auto [count, value] : runs)
            for (int i = 0; i < count; ++i)
                h.add (value);
        return h;
    }

    // What the meter's gating makes of blocks all at one level: the centre of the 0.01 LU bin the
    // level falls in.
    double binned (double lufs)
    {
        return (float) MeterEngine::binCentre (MeterEngine::histogramBin (lufs));
    }
}

TEST (PageReadings, GatedLoudnessDropsSilenceAndWhatLiesTenLuBelowTheMean)
{
    const auto steady = history ({ { 50, -23.0f } });
    EXPECT_NEAR (gatedLoudnessUpTo (steady, 50), binned (-23.0), 1.0e-5);

    // Half at -20 and half at -40: the mean is about -23, the relative gate about -33, so the
    // quiet half is gated away and the answer is -20.
    const auto twoLevels = history ({ { 10, -20.0f }, { 10, -40.0f } });
    EXPECT_NEAR (gatedLoudnessUpTo (twoLevels, 20), binned (-20.0), 1.0e-5);
    // Up to the marker: only what has been passed counts.
    const auto quietFirst = history ({ { 10, -40.0f }, { 10, -20.0f } });
    EXPECT_NEAR (gatedLoudnessUpTo (quietFirst, 10), binned (-40.0), 1.0e-5);
    EXPECT_NEAR (gatedLoudnessUpTo (quietFirst, 20), binned (-20.0), 1.0e-5);
    EXPECT_NEAR (gatedLoudnessUpTo (quietFirst, 5000), binned (-20.0), 1.0e-5);    // past the end: all of it

    // The -200 entries of the first blocks and anything at or below -70 never count: a block at
    // exactly -70 is gated out, as the meter gates it.
    const auto start = history ({ { 3, -200.0f }, { 2, -70.0f }, { 5, -30.0f } });
    EXPECT_NEAR (gatedLoudnessUpTo (start, 10), binned (-30.0), 1.0e-5);
    EXPECT_EQ (gatedLoudnessUpTo (start, 5), -200.0);
    EXPECT_EQ (gatedLoudnessUpTo (start, 0), -200.0);
    EXPECT_EQ (gatedLoudnessUpTo ({}, 10), -200.0);
}

TEST (PageReadings, PeakUpToTakesTheLargestOfTheFirstEntries)
{
    const juce::Array<float> h { -12.0f, -3.0f, -30.0f, 0.5f, -6.0f };
    struct Case { int n; double peak; };
    for (auto c : { Case { 1, -12.0 }, { 2, -3.0 }, { 3, -3.0 }, { 4, 0.5 }, { 0, -200.0 }, { -1, 0.5 }, { 99, 0.5 } })
        EXPECT_EQ (peakUpTo (h, c.n), c.peak) << "n = " << c.n;
    EXPECT_EQ (peakUpTo ({}, 3), -200.0);
}

TEST (PageReadings, LoudnessAtThePlayheadFollowsTheHistoriesAndTheOverLog)
{
    const auto record = pagetest::makeRecord();
    const GatedLoudness gate (record.momentaryHistory, record.momentaryHistory.size());

    // Marker off: the whole file, the last entries, the higher true peak.
    const auto whole = pagereadings::loudnessAt (&record, gate, false, 0.0);
    EXPECT_NEAR (whole.integrated, pagereadings::gatedLoudnessUpTo (record.momentaryHistory, 1800), 1.0e-12);
    EXPECT_EQ (whole.momentary, -23.0);
    EXPECT_EQ (whole.shortTerm, -23.0);
    EXPECT_EQ (whole.truePeak, 1.2);
    EXPECT_TRUE (whole.hasRange);
    EXPECT_EQ (whole.range, 6.0);

    // Before 2.9 s the short-term window is not full yet; no over has been passed.
    const auto early = pagereadings::loudnessAt (&record, gate, true, 2.0);
    EXPECT_EQ (early.shortTerm, -200.0);
    EXPECT_EQ (early.momentary, -23.0);
    EXPECT_NEAR (early.integrated, binned (-23.0), 1.0e-5);
    EXPECT_EQ (early.truePeak, -200.0);

    // In the burst, past the first over only.
    const auto burst = pagereadings::loudnessAt (&record, gate, true, 61.5);
    EXPECT_EQ (burst.momentary, -8.0);
    EXPECT_EQ (burst.shortTerm, -10.0);
    EXPECT_EQ (burst.truePeak, 0.5);
    EXPECT_GT (burst.integrated, -23.0);
    EXPECT_EQ (pagereadings::loudnessAt (&record, gate, true, 61.0).truePeak, 0.5);   // exactly on it
    EXPECT_EQ (pagereadings::loudnessAt (&record, gate, true, 60.99).truePeak, -200.0);

    // Without a measured record nothing has a value.
    auto failed = pagetest::makeRecord();
    failed.measured = false;
    for (const FileMeasurement* r : { (const FileMeasurement*) nullptr, (const FileMeasurement*) &failed })
    {
        const auto none = pagereadings::loudnessAt (r, GatedLoudness(), true, 61.5);
        EXPECT_EQ (none.integrated, -200.0);
        EXPECT_EQ (none.momentary, -200.0);
        EXPECT_EQ (none.shortTerm, -200.0);
        EXPECT_EQ (none.truePeak, -200.0);
        EXPECT_FALSE (none.hasRange);
    }
}

TEST (PageReadings, TruePeaksBeforeTheFirstOverReadNoMoreThanTheThreshold)
{
    const auto record = pagetest::makeRecord();    // true peaks L 1.2, R -13; overs at 61.0 and 62.3

    struct Case { bool active; double seconds; double threshold; double left, right; };
    const Case cases[] = {
        { false, 0.0, -0.3, 1.2, -13.0 },     // marker off: the whole file
        { true, 30.0, -0.3, -0.3, -13.0 },    // no over yet: the threshold, or a lower whole-file peak
        { true, 30.0, -1.0, -1.0, -13.0 },
        { true, 61.0, -0.3, 0.5, 0.5 },       // the first over sets both channels
        { true, 100.0, -0.3, 1.2, 1.2 },
    };
    for (const auto& c : cases)
    {
        const auto r = pagereadings::levelsAt (&record, c.active, c.seconds, c.threshold);
        EXPECT_EQ (r.truePeakLeft, c.left) << c.seconds << " s, threshold " << c.threshold;
        EXPECT_EQ (r.truePeakRight, c.right) << c.seconds << " s, threshold " << c.threshold;
    }

    const auto before = pagereadings::levelsAt (&record, true, 30.0, -0.3);
    EXPECT_EQ (before.peakLeft, -12.0);
    EXPECT_EQ (before.peakRight, -14.0);
    EXPECT_TRUE (before.hasMono);
    EXPECT_EQ (pagereadings::levelsAt (&record, true, 65.05, -0.3).peakLeft, 0.0);   // entry 650 passed
    EXPECT_EQ (pagereadings::levelsAt (&record, true, 64.95, -0.3).peakLeft, -1.0);

    const auto none = pagereadings::levelsAt (nullptr, true, 30.0, -0.3);
    EXPECT_EQ (none.peakLeft, -200.0);
    EXPECT_EQ (none.truePeakLeft, -200.0);
    EXPECT_FALSE (none.hasMono);

    // A silent file stays without a true peak, whatever the threshold.
    auto silent = pagetest::makeRecord();
    silent.truePeakLeftDbtp = silent.truePeakRightDbtp = -200.0;
    silent.truePeakOvers.clear();
    EXPECT_EQ (pagereadings::levelsAt (&silent, true, 30.0, -0.3).truePeakLeft, -200.0);
}

TEST (PageReadings, ReadingsWithOneDecimalOrAnEmDash)
{
    EXPECT_EQ (pagereadings::formatReading (-14.24), "-14.2");
    EXPECT_EQ (pagereadings::formatReading (-14.0), "-14.0");
    EXPECT_EQ (pagereadings::formatReading (-189.9), "-189.9");
    EXPECT_EQ (pagereadings::formatReading (-190.0), juce::String::charToString (0x2014));
    EXPECT_EQ (pagereadings::formatReading (-200.0), juce::String::charToString (0x2014));
}

namespace
{
    // Gating exactly as the standard writes it: two passes, a power computed for every entry.
    double twoPassGating (const juce::Array<float>& h, int n)
    {
        n = juce::jmin (n, h.size());
        double sum = 0.0;
        int counted = 0;
        for (int i = 0; i < n; ++i)
            if (h[i] > -70.0)
            {
                sum += std::pow (10.0, h[i] / 10.0);
                ++counted;
            }
        if (counted == 0)
            return -200.0;
        const auto gate = 10.0 * std::log10 (sum / counted) - 10.0;
        double gated = 0.0;
        int passed = 0;
        for (int i = 0; i < n; ++i)
            if (h[i] > -70.0 && h[i] > gate)
            {
                gated += std::pow (10.0, h[i] / 10.0);
                ++passed;
            }
        return passed == 0 ? -200.0 : 10.0 * std::log10 (gated / passed);
    }
}

TEST (PageReadings, PreparedGatingGivesTheTwoPassResultToTheLastBitAtEveryMarker)
{
    juce::Random random (11);
    juce::Array<float> h;
    for (int i = 0; i < 20000; ++i)
        h.add (i < 3 ? -200.0f : i % 997 == 0 ? -75.0f : -45.0f + random.nextFloat() * 40.0f);

    // Walking forward and back gives, at every marker, the meter's reading of a histogram made
    // afresh from the first n blocks, and that stays within half a bin of the exact two passes.
    const GatedLoudness gate (h, h.size());
    for (int n : { 1, 3, 4, 10, 599, 600, 5000, 12345, 19999, 20000, 20001, 5000, 5000, 7 })
    {
        std::vector<uint32_t> bins ((size_t) MeterEngine::histogramBins);
        for (int i = 0; i < std::min (n, h.size()); ++i)
            if (const auto b = MeterEngine::histogramBin (h[i]); b >= 0)
                ++bins[(size_t) b];
        EXPECT_EQ (gate.upTo (n), (float) MeterEngine::integratedFromHistogram (bins.data())) << "n = " << n;
        EXPECT_NEAR (gate.upTo (n), twoPassGating (h, n), 0.005) << "n = " << n;
    }
    EXPECT_EQ (gate.upTo (0), -200.0);
    EXPECT_EQ (GatedLoudness().upTo (10), -200.0);

    // Only the whole blocks are gated: a shorter last block repeats the reading before it.
    const GatedLoudness wholeOnly (h, 100);
    EXPECT_EQ (wholeOnly.upTo (20000), gate.upTo (100));
}

// The Loudness page's INTEGRATED with the marker at the end of a file is the record's integrated
// loudness, the file table's figure, to the last bit: both come from the meter's one gating.
TEST (PageReadings, IntegratedAtTheEndIsTheRecordsOwn)
{
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    testaudio::TempFolder folder;

    struct Case { const char* name; int channels; std::function<void (testaudio::Channels&)> make; };
    const double rate = 48000.0;
    const Case cases[] {
        { "speech with pauses", 2, [&] (testaudio::Channels& ch)
          {
              for (int i = 0; i < 8; ++i)
              {
                  testaudio::appendNoise (ch, rate, 1.3 + 0.1 * i, testaudio::dbToGain (-18.0 - i), 20 + i);
                  testaudio::appendSilence (ch, rate, 0.45 + 0.07 * i);
              }
          } },
        { "music", 2, [&] (testaudio::Channels& ch)
          {
              testaudio::appendNoise (ch, rate, 4.0, testaudio::dbToGain (-12.0), 5);
              testaudio::appendSine (ch, rate, 3.03, 440.0, testaudio::dbToGain (-6.0));
              testaudio::appendNoise (ch, rate, 5.017, testaudio::dbToGain (-20.0), 6);
          } },
        { "silence with a burst", 2, [&] (testaudio::Channels& ch)
          {
              testaudio::appendSilence (ch, rate, 6.0);
              testaudio::appendNoise (ch, rate, 0.7, testaudio::dbToGain (-3.0), 7);
              testaudio::appendSilence (ch, rate, 4.05);
          } },
        { "mono", 1, [&] (testaudio::Channels& ch)
          {
              testaudio::appendSine (ch, rate, 2.0, 1000.0, testaudio::dbToGain (-30.0));
              testaudio::appendNoise (ch, rate, 6.66, testaudio::dbToGain (-15.0), 8);
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testaudio::Channels ch ((size_t) c.channels);
        c.make (ch);
        const auto file = folder.getFile (juce::String (c.name) + ".wav");
        ASSERT_TRUE (testaudio::writeWav (file, ch, rate, 24));
        const auto record = measureFile (file.getFullPathName(), formats, -0.3, {});
        ASSERT_TRUE (record.measured) << record.errorText;
        ASSERT_FALSE (meterrules::isMissing (record.integratedLufs));

        const GatedLoudness gate (record.momentaryHistory, meterrules::wholeBlocks (record));
        const auto atEnd = pagereadings::loudnessAt (&record, gate, true, record.durationSeconds);
        const auto whole = pagereadings::loudnessAt (&record, gate, false, 0.0);
        EXPECT_EQ (atEnd.integrated, record.integratedLufs);
        EXPECT_EQ (whole.integrated, record.integratedLufs);
        EXPECT_EQ (meterrules::oneDecimal (atEnd.integrated), meterrules::oneDecimal (record.integratedLufs));
    }
}
