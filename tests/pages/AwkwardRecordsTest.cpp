/*
 * Checks that the loudness and levels pages can draw records that are missing, failed, silent,
 * very short, mono or three hours long, and that the levels readouts for these records come out as
 * expected. Real records come from short WAV files written into a temporary folder and measured.
 * The long record is built directly instead. Each record is shared with both pages through
 * paintEverywhere, which drives them through many scales, playhead states and views before saving
 * one image of each.
 */
#include "pages/LevelsPage.h"
#include "pages/LoudnessPage.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "PageTestSupport.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    // An em dash: the value the readouts show when a level has no reading.
    const juce::String dash = juce::String::charToString (0x2014);

    FileMeasurement measure (const juce::File& file, const testaudio::Channels& channels)
    {
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        // The WAV is written only when samples are given, so an empty Channels measures whatever
        // file is already there, such as the broken one.
        if (! channels.empty())
            testaudio::writeWav (file, channels, 48000.0, 24);
        return measureFile (file.getFullPathName(), formats, -0.3, {});
    }

    // Three hours of entries (not from audio: a file that long has no place in a test).
    FileMeasurement threeHours()
    {
        // The record's length is 3 × 3600 = 10800 s.
        auto r = pagetest::makeRecord (3.0 * 3600.0);
        r.truePeakOvers.clear();
        // There are 300 overs, one every 35 s from 30 s. The last is at 30 + 299 × 35 = 10495 s,
        // inside the file, with peaks rising from 0.1 to 0.399.
        for (int i = 0; i < 300; ++i)
            r.truePeakOvers.add ({ 30.0 + i * 35.0, 0.1 + i * 0.001 });
        return r;
    }

    void paintEverywhere (const FileMeasurement* record, const juce::String& name)
    {
        LoudnessPage loudness;
        LevelsPage levels;
        // A null record gives an empty SharedMeasurement, so both pages also draw with no record
        // at all.
        const auto shared = record != nullptr ? pagetest::borrowed (*record) : SharedMeasurement();
        loudness.setRecord (shared);
        levels.setRecord (shared);
        const float overlay[] { 0.1f, 0.2f };
        // There are 2 scales × 3 playhead states × 2 views, giving 12 snapshots per page. The 1e6
        // s playhead lies far past every record's end, and a zoom of 400 from 0.9 shows a tiny
        // slice.
        for (float scale : { 0.75f, 1.5f })
            for (auto [seconds, active] : { std::pair { 0.0, false }, { 0.05, true }, { 1.0e6, true } })
            {
                loudness.setPlayhead (seconds, active);
                levels.setPlayhead (seconds, active);
                // The two-point overlay is passed only while the playhead is active; otherwise the
                // count is zero.
                levels.setScopeOverlay (overlay, overlay, active ? 2 : 0);
                for (auto [start, zoom] : { std::pair { 0.0f, 1.0f }, { 0.9f, 400.0f } })
                {
                    loudness.setView (start, zoom);
                    levels.setView (start, zoom);
                    pagetest::snapshot (loudness, scale, 520);
                    pagetest::snapshot (levels, scale, 856);
                }
            }
        // The saved images keep the last state the loop set: the playhead active at 1e6 s and the
        // view at 0.9 with zoom 400.
        pagetest::save (pagetest::snapshot (loudness, 1.0f, 520), "awkward-loudness-" + name);
        pagetest::save (pagetest::snapshot (levels, 1.0f, 856), "awkward-levels-" + name);
    }
}

TEST (AwkwardRecords, FailedSilentShortMonoAndLongRecordsAllDraw)
{
    testaudio::TempFolder folder;

    const auto failed = [&]
    {
        // The text starts like a RIFF header but holds no audio, so measuring it must report
        // measured as false.
        folder.getFile ("broken.wav").replaceWithText ("RIFF not audio");
        return measure (folder.getFile ("broken.wav"), {});
    }();
    EXPECT_FALSE (failed.measured);

    testaudio::Channels silence (2);
    testaudio::appendSilence (silence, 48000.0, 1.0);
    const auto silent = measure (folder.getFile ("silent.wav"), silence);

    testaudio::Channels blip (2);
    testaudio::appendSine (blip, 48000.0, 0.2, 1000.0, 0.5);
    const auto short_ = measure (folder.getFile ("short.wav"), blip);
    // A 0.2 s blip still yields two momentary entries.
    EXPECT_EQ (short_.momentaryHistory.size(), 2);

    testaudio::Channels one (1);
    testaudio::appendSine (one, 48000.0, 4.0, 440.0, 0.5);
    const auto mono = measure (folder.getFile ("mono.wav"), one);
    EXPECT_TRUE (mono.isMono);

    const auto long_ = threeHours();

    paintEverywhere (nullptr, "none");
    paintEverywhere (&failed, "failed");
    paintEverywhere (&silent, "silent");
    paintEverywhere (&short_, "short");
    paintEverywhere (&mono, "mono");
    paintEverywhere (&long_, "long");

    // What the readings say for the awkward ones.
    const auto silentLevels = LevelsPage::readouts (pagereadings::levelsAt (&silent, false, 0.0), true, -0.3);
    // Silence gives no peak reading, yet IN MONO still says HOLDS UP.
    EXPECT_EQ (silentLevels[LevelsPage::peakLeft].value, dash);
    EXPECT_EQ (silentLevels[LevelsPage::inMono].value, "HOLDS UP");
    const auto monoLevels = LevelsPage::readouts (pagereadings::levelsAt (&mono, false, 0.0), true, -0.3);
    // A single channel reads the same in both peak boxes, and nothing is lost when folded to mono.
    EXPECT_EQ (monoLevels[LevelsPage::peakLeft].value, monoLevels[LevelsPage::peakRight].value);
    EXPECT_EQ (monoLevels[LevelsPage::inMono].unit, "-0.0 LU");
    // A gate over an all-silent momentary history gives an integrated reading of -200.
    const auto gate = GatedLoudness (silent.momentaryHistory, silent.momentaryHistory.size());
    EXPECT_EQ (pagereadings::loudnessAt (&silent, gate, false, 0.0).integrated, -200.0);
}

TEST (AwkwardRecords, MonoFileDrawsIdenticalLanesAndATraceAlongTheMonoLine)
{
    testaudio::TempFolder folder;
    testaudio::Channels one (1);
    testaudio::appendSine (one, 48000.0, 6.0, 440.0, 0.5);
    const auto mono = measure (folder.getFile ("mono.wav"), one);
    ASSERT_TRUE (mono.measured);

    LevelsPage page;
    page.setRecord (pagetest::borrowed (mono));
    // The lanes start at y 124 and 210 and are 76 rows high. The loop compares every third row of
    // each lane at three columns.
    const auto image = pagetest::snapshot (page, 1.0f, 856);
    for (int x : { 150, 400, 700 })
    {
        // The lanes are the same, row for row.
        for (int dy = 0; dy < 76; dy += 3)
            ASSERT_EQ (image.getPixelAt (x, 124 + dy), image.getPixelAt (x, 210 + dy)) << x << ", " << dy;
        // The phase trace lies on the MONO line (y 350), gold there.
        const auto onLine = image.getPixelAt (x, 350);
        // Gold is told apart from paper and blue by red exceeding blue by more than 40.
        EXPECT_GT (onLine.getRed(), onLine.getBlue() + 40) << onLine.toDisplayString (true);
    }
}
