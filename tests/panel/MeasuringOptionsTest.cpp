// The Options menu and what its choices do in the window: mono files as dual mono, the precise true
// peak in every figure the window shows, measuring rows again in place with the selection kept, and
// a stereo file that reads and draws exactly as before.
#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterRules.h"
#include "pages/LevelsPage.h"
#include "pages/LoudnessPage.h"
#include "pages/PageReadings.h"
#include "pages/PageTestSupport.h"
#include "panel/FileTableCells.h"
#include "panel/OptionsMenu.h"
#include "panel/PanelTestHelpers.h"
#include "reports/OfflinePrintout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Sample rate of every file these tests write, so a duration in seconds maps to a fixed number
    // of samples at 48000 per second.
    constexpr double rate = 48000.0;
    // Measuring runs off the message thread, so each wait pumps the message loop for up to this
    // many milliseconds before it gives up.
    constexpr int deadlineMs = 60000;

    // Turns the menu into one line per item, with "* " when ticked and two spaces when not, so a
    // whole menu compares as one string; headings and the empty separator come out as unticked
    // lines, the separator as just "  ".
    juce::String menuText (const std::vector<optionsmenu::Item>& items)
    {
        juce::StringArray lines;
        for (auto& item : items)
            lines.add ((item.ticked ? "* " : "  ") + item.text);
        return lines.joinIntoString ("\n");
    }

    // Needs both conditions: measuring has stopped and the row count has reached `rows`. It
    // returns false at the deadline, and every caller asserts on that result.
    bool waitIdle (MainComponent& panel, int rows)
    {
        return paneltest::pumpUntil ([&] { return ! panel.isMeasuring() && panel.getNumRows() == rows; }, deadlineMs);
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void.
    juce::File writeNearNyquistBurst (const testaudio::TempFolder& folder)
    {
        const auto file = folder.getFile ("near-nyquist.wav");
        EXPECT_TRUE (testaudio::writeWav (file, testaudio::nearNyquistBurst(), rate));
        return file;
    }
}

TEST (OptionsMenu, ListsTheOptionsInForceAndWhatEachChoiceDoes)
{
    MeasureFileOptions options = AppSettings::defaultMeasuring();
    // The target and threshold given here, -23.0 and -1.0, are what tick ebu-r128, whose pair
    // matches exactly.
    EXPECT_EQ (menuText (optionsmenu::items (options, -23.0, -1.0)),
               "  Channels\n"
               "* All channels (ITU-R BS.1770)\n"
               "  First two only\n"
               "  Mono files\n"
               "* As mono\n"
               "  As dual mono\n"
               "  True peak\n"
               "* 4x (ITU-R BS.1770)\n"
               "  Precise\n"
               "  Delivery preset\n"
               "  streaming  (-14.0 LUFS, -1.0 dBTP)\n"
               "  apple  (-16.0 LUFS, -1.0 dBTP)\n"
               "* ebu-r128  (-23.0 LUFS, -1.0 dBTP)\n"
               "  atsc-a85  (-24.0 LUFS, -2.0 dBTP)\n"
               "  \n"
               "  Measure all again");

    // Each choice changes its own option only; a knob turned after a preset leaves it.
    options = optionsmenu::apply (options, optionsmenu::firstTwoOnly);
    // apply returns new options rather than changing its argument, so each choice is assigned
    // back.
    options = optionsmenu::apply (options, optionsmenu::asDualMono);
    options = optionsmenu::apply (options, optionsmenu::precisePeak);
    EXPECT_EQ (options.channels, MeasureFileOptions::Channels::firstTwo);
    EXPECT_TRUE (options.dualMono);
    EXPECT_TRUE (options.preciseInRecord);
    // "Measure all again" and a preset leave the measuring options as they are; a preset sets
    // target and threshold, which are not part of these options.
    EXPECT_TRUE (optionsmenu::apply (options, optionsmenu::measureAllAgain) == options);
    EXPECT_TRUE (optionsmenu::apply (options, optionsmenu::firstPreset) == options);
    // A target of -23.5 matches no preset's pair, so no preset line is ticked.
    const auto ticked = menuText (optionsmenu::items (options, -23.5, -1.0));
    EXPECT_TRUE (ticked.contains ("* First two only\n") && ticked.contains ("* As dual mono\n") && ticked.contains ("* Precise\n"));
    EXPECT_FALSE (ticked.contains ("* ebu-r128"));

    // presetFor returns a preset only for ids in the preset range: "Measure all again" and the id
    // one past the last preset both give nullptr.
    EXPECT_EQ (optionsmenu::presetFor (optionsmenu::measureAllAgain), nullptr);
    EXPECT_EQ (optionsmenu::presetFor (optionsmenu::firstPreset + (int) deliverypresets::all().size()), nullptr);
}

TEST (MeasuringOptions, ChoicesReachTheSettingsAndThePresetsSetTargetAndThreshold)
{
    testaudio::TempFolder folder;
    auto panel = paneltest::makePanel (folder);
    // The cast gives the braced list one element type, int.
    for (int id : { (int) optionsmenu::firstTwoOnly, (int) optionsmenu::asDualMono, (int) optionsmenu::precisePeak })
        panel->chooseOption (id);
    EXPECT_EQ (panel->getSettings().getMeasuring().channels, MeasureFileOptions::Channels::firstTwo);
    EXPECT_TRUE (panel->getSettings().getMeasuring().dualMono);
    EXPECT_TRUE (panel->getSettings().getMeasuring().preciseInRecord);

    const auto& presets = deliverypresets::all();
    // Each preset is chosen in turn, so presets.back() is the one left in force, which the stored
    // target checked further down relies on.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        panel->chooseOption (optionsmenu::firstPreset + (int) i);
        EXPECT_EQ (panel->getTarget(), presets[i].target) << presets[i].name;
        EXPECT_EQ (panel->getThreshold(), presets[i].threshold) << presets[i].name;
        EXPECT_EQ (panel->getTargetKnob().getValue(), presets[i].target);
    }

    // Written to the settings file once the quiet moment has passed, and read back at the next start.
    panel->getSettings().flush();
    // Loads from the settings file in the test's own temporary folder, the same file the panel
    // flushed to.
    const auto stored = AppSettings::load (folder.getFile ("settings.json"));
    EXPECT_TRUE (stored.measuring == panel->getSettings().getMeasuring());
    EXPECT_EQ (stored.target, presets.back().target);
}

TEST (MeasuringOptions, DualMonoReadsAsTheSameSignalInIdenticalStereo)
{
    testaudio::TempFolder folder;
    // Ten noise bursts, each followed by 0.3 s of silence, with lengths and levels that vary so
    // the loudness range and short-term history are not flat; for example, i = 5 gives 0.85 s at
    // -14 dB (5 % 4 = 1) with seed 85.
    testaudio::Channels one (1);
    for (int i = 0; i < 10; ++i)
    {
        testaudio::appendNoise (one, rate, 0.5 + 0.07 * i, testaudio::dbToGain (-12.0 - 2.0 * (i % 4)), 80 + i);
        testaudio::appendSilence (one, rate, 0.3);
    }
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("mono.wav"), one, rate));
    // The stereo file carries the mono channel on both sides.
    ASSERT_TRUE (testaudio::writeWav (folder.getFile ("stereo.wav"), { one[0], one[0] }, rate));
    const juce::StringArray paths { folder.getFile ("mono.wav").getFullPathName(), folder.getFile ("stereo.wav").getFullPathName() };

    auto panel = paneltest::makePanel (folder);
    panel->enqueuePaths (paths);
    // First pass with the default options: the mono file is measured as mono and becomes row 0.
    ASSERT_TRUE (waitIdle (*panel, 2));
    const auto asMono = panel->getQueue().get (0);

    panel->chooseOption (optionsmenu::asDualMono);
    // The same two paths are queued again after the switch and become rows 2 and 3, so four rows
    // are awaited.
    panel->enqueuePaths (paths);
    ASSERT_TRUE (waitIdle (*panel, 4));
    const auto dual = panel->getQueue().get (2), stereo = panel->getQueue().get (3);
    ASSERT_TRUE (dual->measured && stereo->measured);

    EXPECT_NEAR (dual->integratedLufs, stereo->integratedLufs, 0.01);
    // Dual mono counts the one channel twice, so its summed power doubles: 10·log10(2) ≈ 3.01 LU
    // above the plain mono reading.
    EXPECT_NEAR (dual->integratedLufs, asMono->integratedLufs + 3.01, 0.01);
    EXPECT_NEAR (dual->loudnessRangeLu, stereo->loudnessRangeLu, 0.01);
    ASSERT_EQ (dual->shortTermHistory.size(), stereo->shortTermHistory.size());
    for (int i = 0; i < dual->shortTermHistory.size(); ++i)
        ASSERT_NEAR (dual->shortTermHistory[i], stereo->shortTermHistory[i], 0.01) << i;
    // Only the loudness sum changes, so the peak must match exactly, not just nearly.
    EXPECT_EQ (dual->truePeakLeftDbtp, asMono->truePeakLeftDbtp);   // peaks unchanged
    EXPECT_EQ (meterrules::measuredAsText (*dual), "as dual mono");
    // The channels column still reads "Mono": it shows the file's channel count, not how the file
    // was measured.
    EXPECT_EQ (filetable::cell (*dual, filetable::channelsColumn, -14.0, -0.3).text, "Mono");

    // The Loudness page reads them alike, and the report says how the mono file was taken.
    const auto integratedOf = [&] (int row)
    {
        panel->getFileTable().selectRow (row);
        panel->getTransport().seekTo (panel->getQueue().get (row)->durationSeconds);
        return panel->getLoudnessPage().currentReadings().integrated;
    };
    EXPECT_NEAR (integratedOf (2), integratedOf (3), 0.01);
    EXPECT_EQ (ReportRow::fromRecord (*dual, -14.0, -0.3).measuredAs, "as dual mono");
}

// A record whose 4x true peak is under the threshold and whose precise one is over it: one over with
// the precise true peak, none with the 4x one, in the table, on both pages and in the reports; "Measure
// all again" takes the row from one to the other in place, its selection and the pages following.
TEST (MeasuringOptions, ThePreciseTruePeakIsEveryTruePeakTheWindowShows)
{
    testaudio::TempFolder folder;
    const auto file = writeNearNyquistBurst (folder);
    auto panel = paneltest::makePanel (folder);
    // The threshold -3.4 sits between the two peaks: the precise peak must be above -3.3, and the
    // 4x one must later be below -3.4.
    panel->setThreshold (-3.4);

    panel->chooseOption (optionsmenu::precisePeak);
    panel->enqueuePaths ({ file.getFullPathName() });
    ASSERT_TRUE (waitIdle (*panel, 1));
    const auto precise = panel->getQueue().get (0);
    ASSERT_TRUE (precise->measured);
    ASSERT_GT (precise->truePeakLeftDbtp, -3.3);

    // The cell is built with the same threshold the panel was given, so the overs count matches
    // the panel's.
    const auto cell = [&] (int column) { return filetable::cell (*panel->getQueue().get (0), column, -14.0, -3.4).text; };
    EXPECT_EQ (cell (filetable::oversColumn), "1");
    EXPECT_EQ (cell (filetable::truePeakColumn), meterrules::oneDecimal (precise->truePeakLeftDbtp) + " dBTP");

    panel->getFileTable().selectRow (0);
    panel->getTransport().seekTo (1.5);   // after the burst: the histories behind the playhead readings
    // Reads the levels at 1.5 s, past the burst, so the peak read from the histories must already
    // equal the record's peak.
    const auto atMarker = pagereadings::levelsAt (precise.get(), true, 1.5);
    EXPECT_EQ (atMarker.truePeakLeft, precise->truePeakLeftDbtp);
    EXPECT_EQ (panel->getLoudnessPage().currentReadings().truePeak, precise->truePeakLeftDbtp);
    const auto row = ReportRow::fromRecord (*precise, -14.0, -3.4);
    EXPECT_EQ (row.overs, 1);
    EXPECT_TRUE (row.overThreshold);
    EXPECT_EQ (row.measuredAs, "precise true peak");

    // Back to 4x, measured again in place: the row stays selected and shown, now without an over.
    panel->chooseOption (optionsmenu::fourTimesPeak);
    // Options only take effect on a new measurement, so the rows must be measured again to show
    // the 4x peak.
    panel->chooseOption (optionsmenu::measureAllAgain);
    // Waits for a new record pointer, because the row count stays at 1; waiting only for idle
    // could return before the new measurement has even started.
    ASSERT_TRUE (paneltest::pumpUntil ([&] { return panel->getQueue().get (0) != precise && ! panel->isMeasuring(); },
                                       deadlineMs));
    const auto fourTimes = panel->getQueue().get (0);
    EXPECT_EQ (panel->getNumRows(), 1);
    EXPECT_LT (fourTimes->truePeakLeftDbtp, -3.4);
    EXPECT_EQ (cell (filetable::oversColumn), "0");
    EXPECT_TRUE (panel->getFileTable().isRowSelected (0));
    // The playhead now holds the replacement record, not the one it was showing before.
    EXPECT_EQ (panel->getTransport().getRecord(), fourTimes);
    EXPECT_EQ (panel->getLoudnessPage().currentReadings().truePeak, fourTimes->truePeakLeftDbtp);
    EXPECT_FALSE (ReportRow::fromRecord (*fourTimes, -14.0, -3.4).overThreshold);
}

// A stereo file measured as the window now measures it is the record the window measured before,
// and its pages and report sheet draw exactly the same pixels.
TEST (MeasuringOptions, AStereoFileReadsAndDrawsAsBefore)
{
    testaudio::TempFolder folder;
    testaudio::Channels pair (2);
    // Six seconds of stereo noise at gain 0.95, loud enough that the record must have true-peak
    // overs at the -0.3 threshold.
    testaudio::appendNoise (pair, rate, 6.0, 0.95, 5);
    const auto file = folder.getFile ("stereo.wav");
    ASSERT_TRUE (testaudio::writeWav (file, pair, rate));

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // "before" is measured with empty options through measureFile, and "now" through the window's
    // measurer with the default measuring options; the rest of the test needs the two to agree in
    // every column, page and sheet.
    const auto before = std::make_shared<const FileMeasurement> (measureFile (file.getFullPathName(), formats, -0.3, {}));
    const auto now = std::make_shared<const FileMeasurement> (
        MeasuringQueue::windowMeasurer() (file.getFullPathName(), formats, -0.3, AppSettings::defaultMeasuring(), {}));
    ASSERT_TRUE (before->measured && now->measured);
    ASSERT_FALSE (before->truePeakOvers.isEmpty());

    // Walks every column id from fileColumn to monoColumn inclusive.
    for (int column = filetable::fileColumn; column <= filetable::monoColumn; ++column)
        EXPECT_EQ (filetable::cell (*before, column, -14.0, -0.3).text, filetable::cell (*now, column, -14.0, -0.3).text);

    // Different bounds count as different images; otherwise it compares every pixel and stops at
    // the first that differs.
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    LoudnessPage loudnessBefore, loudnessNow;
    LevelsPage levelsBefore, levelsNow;
    loudnessBefore.setRecord (before);
    loudnessNow.setRecord (now);
    levelsBefore.setRecord (before);
    levelsNow.setRecord (now);
    EXPECT_TRUE (samePixels (pagetest::snapshot (loudnessBefore, 1.0f, 520), pagetest::snapshot (loudnessNow, 1.0f, 520)));
    EXPECT_TRUE (samePixels (pagetest::snapshot (levelsBefore, 1.0f, 856), pagetest::snapshot (levelsNow, 1.0f, 856)));

    for (auto page : { PageId::loudness, PageId::levels })
    {
        // Both sheets get one fixed time, so a printed time cannot make them differ.
        const auto when = juce::Time (2026, 0, 5, 10, 30);
        OfflinePrintout sheetBefore, sheetNow;
        // Both sheets have the same size, so their pictures can be compared pixel by pixel.
        sheetBefore.setSize (860, 600);
        sheetNow.setSize (860, 600);
        sheetBefore.setSnapshot (*ReportSnapshot::forFile (page, 0, before, -14.0, -0.3, when));
        sheetNow.setSnapshot (*ReportSnapshot::forFile (page, 0, now, -14.0, -0.3, when));
        EXPECT_TRUE (samePixels (sheetBefore.createPicture(), sheetNow.createPicture()));
    }
}
