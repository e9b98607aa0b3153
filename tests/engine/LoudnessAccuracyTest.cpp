// The EBU test signals (Tech 3341 and 3342) and the true-peak cases, synthesised here and measured
// through the driver from written files.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // Every signal below is synthesised and written at this rate, so 1 s is 48000 samples and a
    // 100 ms block is 4800 of them.
    constexpr double rate = 48000.0;

    // (seconds, dBFS) segments of a 1 kHz stereo sine, in phase on both channels.
    using Segments = std::vector<std::pair<double, double>>;

    // The temp folder and format manager are created once for the whole suite and shared by every
    // test, so they are static and made and freed in the suite hooks rather than per test.
    class Accuracy : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            temp = new testaudio::TempFolder();
            formats = new juce::AudioFormatManager();
            // measureFile is handed this manager, so the formats are registered once here, before
            // any test measures a file.
            registerAudioFormats (*formats);
        }

        static void TearDownTestSuite()
        {
            // Freed in the reverse order of creation once every test in the suite has run.
            delete formats;
            delete temp;
        }

        // Writes the channels as a 32-bit WAV under a fresh name, measures it with a -0.3 dBTP
        // over threshold and no progress callback, and deletes it. Failing to measure prints the
        // record's errorText.
        static FileMeasurement measureChannels (const testaudio::Channels& channels, double sampleRate = rate)
        {
            const auto file = temp->get().getNonexistentChildFile ("signal", ".wav", false);
            EXPECT_TRUE (testaudio::writeWav (file, channels, sampleRate, 32));
            auto record = measureFile (file.getFullPathName(), *formats, -0.3, {});
            EXPECT_TRUE (record.measured) << record.errorText;
            // The record already holds every figure, so the file can go at once and the shared
            // folder does not fill up across cases.
            file.deleteFile();
            return record;
        }

        // Segments are appended in order to both channels, each converted from dBFS to a linear
        // amplitude, so the stereo signal steps from level to level.
        static FileMeasurement measureSegments (const Segments& segments)
        {
            testaudio::Channels ch (2);
            for (auto [seconds, db] : segments)
                testaudio::appendSine (ch, rate, seconds, 1000.0, testaudio::dbToGain (db));
            return measureChannels (ch);
        }

        static inline testaudio::TempFolder* temp = nullptr;
        static inline juce::AudioFormatManager* formats = nullptr;
    };
}

TEST_F (Accuracy, Tech3341StationaryCases)
{
    // 20 s of steady sine: the integrated level and the last momentary and short-term readings
    // must all sit within 0.1 of the level played.
    for (auto db : { -23.0, -33.0 })
    {
        const auto r = measureSegments ({ { 20.0, db } });
        EXPECT_NEAR (r.integratedLufs, db, 0.1);
        EXPECT_NEAR (r.momentaryHistory.getLast(), db, 0.1);
        EXPECT_NEAR (r.shortTermHistory.getLast(), db, 0.1);
    }
}

TEST_F (Accuracy, Tech3341GatedCases)
{
    const Segments cases[] = {
        { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } },                                   // case 3
        { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, // case 4
        { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } },                                   // case 5
    };
    for (const auto& segments : cases)
        EXPECT_NEAR (measureSegments (segments).integratedLufs, -23.0, 0.1);
}

TEST_F (Accuracy, Tech3341WindowCases)
{
    Segments case9, case12;
    // Case 9 repeats 1.34 + 1.66 = 3.0 s five times, 15 s or 150 short-term entries; case 12
    // repeats 0.18 + 0.22 = 0.4 s twenty-five times, 10 s or 100 momentary entries.
    for (int i = 0; i < 5; ++i)
        case9.insert (case9.end(), { { 1.34, -20.0 }, { 1.66, -30.0 } });
    for (int i = 0; i < 25; ++i)
        case12.insert (case12.end(), { { 0.18, -20.0 }, { 0.22, -30.0 } });

    const auto r9 = measureSegments (case9);
    ASSERT_EQ (r9.shortTermHistory.size(), 150);
    for (int i = 29; i < r9.shortTermHistory.size(); ++i)   // entry 29 is the first covering a full 3 s
        EXPECT_NEAR (r9.shortTermHistory[i], -23.0, 0.1) << "entry " << i;

    const auto r12 = measureSegments (case12);
    ASSERT_EQ (r12.momentaryHistory.size(), 100);
    for (int i = 9; i < r12.momentaryHistory.size(); ++i)
        EXPECT_NEAR (r12.momentaryHistory[i], -23.0, 0.1) << "entry " << i;
}

TEST_F (Accuracy, TruePeakCases)
{
    struct Case { double frequency, amplitude, phaseDegrees, expected; };
    // Each frequency is a fraction of the rate and the phase places the samples off the wave's
    // crests, so the true peak lies above the sample peak. An amplitude of 0.5 is about -6.0 dB
    // and 1.41 about +3.0 dB.
    const Case cases[] = {
        { rate / 4, 0.5, 0.0, -6.0 },     // case 15
        { rate / 4, 0.5, 45.0, -6.0 },    // case 16
        { rate / 6, 0.5, 60.0, -6.0 },    // case 17
        { rate / 8, 0.5, 67.5, -6.0 },    // case 18
        { rate / 4, 1.41, 45.0, 3.0 },    // case 19
    };
    for (const auto& c : cases)
    {
        testaudio::Channels ch (2);
        testaudio::appendSine (ch, rate, 1.0, c.frequency, c.amplitude, c.phaseDegrees * M_PI / 180.0);
        // 0.01 s is 480 samples; both ends ramp linearly, sample i scaled by i / 480, so the
        // signal starts and ends at zero instead of mid-wave.
        const auto fade = (size_t) (0.01 * rate);
        for (auto& channel : ch)
            for (size_t i = 0; i < fade; ++i)
            {
                const auto gain = (float) i / (float) fade;
                channel[i] *= gain;
                channel[channel.size() - 1 - i] *= gain;
            }
        const auto r = measureChannels (ch);
        for (auto tp : { r.truePeakLeftDbtp, r.truePeakRightDbtp })
        {
            // The window is uneven: at most 0.2 dB above the expected true peak and at most 0.4 dB
            // below it.
            EXPECT_LE (tp, c.expected + 0.2) << c.frequency << " Hz, " << c.phaseDegrees << " degrees";
            EXPECT_GE (tp, c.expected - 0.4) << c.frequency << " Hz, " << c.phaseDegrees << " degrees";
        }
    }
}

TEST_F (Accuracy, Tech3342LoudnessRangeCases)
{
    // Each case pairs its segments with the expected loudness range in LU, the spread between the
    // loud and quiet levels, checked to within 1 LU.
    const std::pair<Segments, double> cases[] = {
        { { { 20.0, -20.0 }, { 20.0, -30.0 } }, 10.0 },
        { { { 20.0, -20.0 }, { 20.0, -15.0 } }, 5.0 },
        { { { 20.0, -40.0 }, { 20.0, -20.0 } }, 20.0 },
        { { { 20.0, -50.0 }, { 20.0, -35.0 }, { 20.0, -20.0 }, { 20.0, -35.0 }, { 20.0, -50.0 } }, 15.0 },
    };
    for (const auto& [segments, expected] : cases)
    {
        const auto r = measureSegments (segments);
        EXPECT_NEAR (r.loudnessRangeLu, expected, 1.0);
        EXPECT_NEAR (r.rangeHighLufs - r.rangeLowLufs, r.loudnessRangeLu, 1e-5);   // readings are single precision
    }
}

TEST_F (Accuracy, RangeNeedsSixHundredShortTermValues)
{
    // With 100 ms blocks, 62.8 s gives short-term values from 3.0 s to 62.8 s: 599 of them.
    for (auto [seconds, valid] : { std::pair { 62.8, false }, std::pair { 62.9, true } })
    {
        testaudio::Channels ch (1);
        testaudio::appendSine (ch, rate, seconds, 1000.0, 0.1);
        const auto r = measureChannels (ch);
        // One more 0.1 s makes the 600th short-term value, and only then is a range reported.
        EXPECT_EQ (r.hasLoudnessRange, valid) << seconds << " s";
    }
}
