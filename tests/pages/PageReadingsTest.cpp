#include "pages/PageReadings.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterEngine.h"
#include "engine/MeterRules.h"
#include "PageTestSupport.h"
#include "pages/LevelsPage.h"
#include "pages/LoudnessPage.h"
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

    // Before 2.9 s the short-term window is not full yet; the true peak so far is the left
    // channel's before the burst.
    const auto early = pagereadings::loudnessAt (&record, gate, true, 2.0);
    EXPECT_EQ (early.shortTerm, -200.0);
    EXPECT_EQ (early.momentary, -23.0);
    EXPECT_NEAR (early.integrated, binned (-23.0), 1.0e-5);
    EXPECT_EQ (early.truePeak, -11.5);

    // In the burst, past the first over only.
    const auto burst = pagereadings::loudnessAt (&record, gate, true, 61.5);
    EXPECT_EQ (burst.momentary, -8.0);
    EXPECT_EQ (burst.shortTerm, -10.0);
    EXPECT_EQ (burst.truePeak, 0.5);
    EXPECT_GT (burst.integrated, -23.0);
    EXPECT_EQ (pagereadings::loudnessAt (&record, gate, true, 61.0).truePeak, 0.5);   // exactly on it
    EXPECT_EQ (pagereadings::loudnessAt (&record, gate, true, 60.99).truePeak, (double) -0.8f);    // the burst, before it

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

// With the marker on, each channel's true peak is the running maximum of its own blocks, on the
// Levels page per channel and on the Loudness page as the larger of the two; red above the
// threshold in force. Records: one channel over, the other, both, neither, and an over after a
// louder passage that stayed under the threshold; the marker before, between and after the peaks.
TEST (PageReadings, TruePeaksAtTheMarkerAreEachChannelsOwnRunningMaximum)
{
    struct Record { const char* name; std::vector<std::pair<int, float>> left, right; };   // (block, dBTP) peaks
    const Record records[] {
        { "left only over",  { { 100, 0.8f } },                 {} },
        { "right only over", {},                                { { 200, 0.4f } } },
        { "both over",       { { 100, 0.8f } },                 { { 200, 1.1f } } },
        { "neither over",    { { 100, -1.5f } },                { { 200, -2.0f } } },
        { "over after a louder passage under the threshold",
                             { { 100, -0.4f }, { 250, 0.6f } }, { { 150, -0.35f } } },
    };
    const auto make = [] (const Record& spec)
    {
        auto r = pagetest::makeRecord (30.0);
        r.truePeakLeftHistory.clearQuick();
        r.truePeakRightHistory.clearQuick();
        r.truePeakOvers.clear();
        for (int i = 0; i < r.samplePeakLeftHistory.size(); ++i)
        {
            r.truePeakLeftHistory.add (-6.0f);
            r.truePeakRightHistory.add (-8.0f);
        }
        for (auto [block, level] : spec.left)
            r.truePeakLeftHistory.set (block, level);
        for (auto [block, level] : spec.right)
            r.truePeakRightHistory.set (block, level);
        r.truePeakLeftDbtp = meterrules::largestLevel (r.truePeakLeftHistory);
        r.truePeakRightDbtp = meterrules::largestLevel (r.truePeakRightHistory);
        return r;
    };
    const auto runningMax = [] (const juce::Array<float>& h, double seconds)
    {
        double m = -200.0;
        for (int i = 0; i < h.size() && i * 0.1 <= seconds + 1.0e-9; ++i)
            m = std::max (m, (double) h[i]);
        return m;
    };

    const double threshold = -0.3;
    for (auto& spec : records)
    {
        const auto r = make (spec);
        const GatedLoudness gate (r.momentaryHistory, r.momentaryHistory.size());
        for (double seconds : { 5.0, 12.0, 17.5, 22.0, 29.0 })
        {
            SCOPED_TRACE (std::string (spec.name) + " at " + std::to_string (seconds) + " s");
            const auto left = runningMax (r.truePeakLeftHistory, seconds);
            const auto right = runningMax (r.truePeakRightHistory, seconds);

            const auto levels = pagereadings::levelsAt (&r, true, seconds);
            EXPECT_EQ (levels.truePeakLeft, left);
            EXPECT_EQ (levels.truePeakRight, right);
            const auto loudness = pagereadings::loudnessAt (&r, gate, true, seconds);
            EXPECT_EQ (loudness.truePeak, std::max (left, right));

            const auto levelBoxes = LevelsPage::readouts (levels, true, threshold);
            EXPECT_EQ (levelBoxes[LevelsPage::truePeakLeft].red, left > threshold);
            EXPECT_EQ (levelBoxes[LevelsPage::truePeakRight].red, right > threshold);
            const std::array<bool, LoudnessPage::numReadouts> lit { true, false, true, false, true };
            const auto loudnessBoxes = LoudnessPage::readouts (loudness, lit, true, -14.0, threshold);
            EXPECT_EQ (loudnessBoxes[LoudnessPage::truePeak].red, std::max (left, right) > threshold);
        }

        // The marker off: the whole file's figures.
        const auto whole = pagereadings::levelsAt (&r, false, 0.0);
        EXPECT_EQ (whole.truePeakLeft, r.truePeakLeftDbtp) << spec.name;
        EXPECT_EQ (whole.truePeakRight, r.truePeakRightDbtp) << spec.name;
    }

    // Without a record nothing; a silent file stays without a true peak.
    EXPECT_EQ (pagereadings::levelsAt (nullptr, true, 30.0).truePeakLeft, -200.0);
    auto silent = pagetest::makeRecord (10.0);
    silent.truePeakLeftDbtp = silent.truePeakRightDbtp = -200.0;
    for (auto* h : { &silent.truePeakLeftHistory, &silent.truePeakRightHistory })
        h->fill (-200.0f);
    EXPECT_EQ (pagereadings::levelsAt (&silent, true, 5.0).truePeakLeft, -200.0);

    const auto record = pagetest::makeRecord();
    const auto before = pagereadings::levelsAt (&record, true, 30.0);
    EXPECT_EQ (before.peakLeft, -12.0);
    EXPECT_EQ (before.peakRight, -14.0);
    EXPECT_TRUE (before.hasMono);
    EXPECT_EQ (pagereadings::levelsAt (&record, true, 65.05).peakLeft, 0.0);   // entry 650 passed
    EXPECT_EQ (pagereadings::levelsAt (&record, true, 64.95).peakLeft, -1.0);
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
