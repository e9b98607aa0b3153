#include "panel/PlayheadTransport.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/MessagePump.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    // Where the panel's timer ticks: the marker walks on the Loudness and Levels pages, and the
    // audio under it is read on the Levels page.
    enum class Page { files, loudness, levels };

    // A measured record of `seconds`, without audio behind it.
    std::shared_ptr<FileMeasurement> recordOf (double seconds)
    {
        auto r = std::make_shared<FileMeasurement>();
        r->path = "/nowhere/record.wav";
        r->sampleRate = 48000.0;
        r->channelsMeasured = 2;
        r->lengthInSamples = (juce::int64) (seconds * 48000.0);
        r->durationSeconds = seconds;
        r->measured = true;
        return r;
    }

    // A transport on a clock that moves only when the test says so, ticking every 100 ms.
    struct Fixture
    {
        Fixture() { registerAudioFormats (formats); }

        void tick (Page page = Page::loudness, double ms = 100.0)
        {
            nowMs += ms;
            transport.advance (page != Page::files, page == Page::levels);
        }

        // The reader has the 100 ms of `record`'s audio from `seconds` on ready (it reads ahead
        // of the marker on a thread of its own).
        bool ready (const FileMeasurement& record, double seconds)
        {
            return messagepump::pumpUntil ([&] { return transport.getOverlayAudio().readAt (seconds, record).count > 0; },
                                           10000);
        }

        juce::AudioFormatManager formats;
        double nowMs = 5000.0;
        PlayheadTransport transport { [this] { return nowMs; } };
        int changes = 0;
        std::vector<int> overlays;     // the counts handed to the scope
        const float* lastLeft = nullptr;
        const float* lastRight = nullptr;
        std::vector<float> lastLeftSamples, lastRightSamples;

        void listen()
        {
            transport.onChanged = [this] { ++changes; };
            transport.onOverlay = [this] (const float* l, const float* r, int n)
            {
                overlays.push_back (n);
                lastLeft = l;
                lastRight = r;
                lastLeftSamples.assign (l, l + (l != nullptr ? n : 0));
                lastRightSamples.assign (r, r + (r != nullptr ? n : 0));
            };
        }
    };

    // Writes `channels` as a 32-bit float WAV and measures it.
    SharedMeasurement measuredFile (const juce::File& file, const testaudio::Channels& channels, juce::AudioFormatManager& formats)
    {
        EXPECT_TRUE (testaudio::writeWav (file, channels, 48000.0, 32));
        return std::make_shared<const FileMeasurement> (measureFile (file.getFullPathName(), formats, -0.3, {}));
    }

    testaudio::Channels ramp (int numChannels, double seconds)
    {
        testaudio::Channels ch ((size_t) numChannels);
        const auto n = (size_t) (seconds * 48000.0);
        for (size_t c = 0; c < ch.size(); ++c)
            for (size_t i = 0; i < n; ++i)
                ch[c].push_back ((c == 0 ? 1.0f : -0.5f) * (0.25f + 0.5f * (float) (i % 100) / 100.0f));
        return ch;
    }
}

TEST (PlayheadTransport, AThreeMinuteFileAt16xRunsToItsEndInAbout11Seconds)
{
    Fixture f;
    const auto record = recordOf (180.0);
    f.transport.setRecord (record);
    f.transport.setSpeedIndex (2);
    f.transport.playPause();
    EXPECT_TRUE (f.transport.isPlaying());
    EXPECT_TRUE (f.transport.isMarkerActive());

    // The first tick only takes the time.
    f.tick();
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 0.0);

    const auto started = f.nowMs;
    int ticks = 0;
    while (f.transport.isPlaying() && ticks < 1000)
    {
        // A timer that is sometimes late does not change the speed.
        f.tick (Page::loudness, ticks % 7 == 3 ? 130.0 : 100.0);
        ++ticks;
    }
    EXPECT_FALSE (f.transport.isPlaying());
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 180.0);
    EXPECT_NEAR ((f.nowMs - started) / 1000.0, 11.25, 0.15);
    EXPECT_TRUE (f.transport.isMarkerActive());    // reached the end: shown there

    // Play at the end: the next tick stops it again without moving.
    f.transport.playPause();
    f.tick();
    EXPECT_FALSE (f.transport.isPlaying());
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 180.0);
}

TEST (PlayheadTransport, SpeedChangesFromTheNextTickAndTheFilesPagePauses)
{
    Fixture f;
    const auto record = recordOf (180.0);
    f.transport.setRecord (record);
    f.transport.playPause();
    f.tick();
    f.tick();
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 0.1, 1.0e-9);

    f.transport.setSpeedIndex (1);
    f.tick();
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 0.5, 1.0e-9);
    f.transport.setSpeedIndex (7);    // clamped to 16x
    f.tick();
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 2.1, 1.0e-9);

    // On the Files page the marker does not move, and leaving for it pauses.
    f.tick (Page::files, 5000.0);
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 2.1, 1.0e-9);
    f.transport.pause();
    EXPECT_FALSE (f.transport.isPlaying());
    EXPECT_TRUE (f.transport.isMarkerActive());
    f.tick();
    f.tick();
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 2.1, 1.0e-9);

    // Play again: the time spent away is not counted.
    f.transport.playPause();
    f.tick (Page::levels, 3000.0);
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 2.1, 1.0e-9);
    f.tick (Page::levels);
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 3.7, 1.0e-9);
}

TEST (PlayheadTransport, ButtonsAndSeeks)
{
    Fixture f;
    f.listen();
    const auto record = recordOf (180.0);
    f.transport.setRecord (record);

    // Rewind while playing keeps playing, from 0.
    f.transport.playPause();
    f.tick();
    f.tick();
    f.tick();
    f.transport.rewind();
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 0.0);
    EXPECT_TRUE (f.transport.isPlaying());
    f.tick();
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 0.1, 1.0e-9);

    // Play pauses where it is; stop goes back to 0 and hides the marker.
    f.transport.playPause();
    EXPECT_FALSE (f.transport.isPlaying());
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 0.1, 1.0e-9);
    f.transport.stop();
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 0.0);
    EXPECT_FALSE (f.transport.isMarkerActive());

    // Seeks stay within the file and keep the running state; a stopped marker moved on shows.
    struct Case { double to, at; };
    for (auto c : { Case { -3.0, 0.0 }, { 400.0, 180.0 }, { 42.5, 42.5 }, { 180.0, 180.0 } })
    {
        f.transport.seekTo (c.to);
        EXPECT_EQ (f.transport.getPlayheadSeconds(), c.at) << c.to;
        EXPECT_FALSE (f.transport.isPlaying());
    }
    EXPECT_TRUE (f.transport.isMarkerActive());
    f.transport.playPause();
    f.transport.seekTo (10.0);
    EXPECT_TRUE (f.transport.isPlaying());
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 10.0);

    // A new record stops the marker at 0.
    f.transport.setRecord (record);
    EXPECT_FALSE (f.transport.isPlaying());
    EXPECT_EQ (f.transport.getPlayheadSeconds(), 0.0);
    EXPECT_GT (f.changes, 10);

    // Without a measured record: seeks do nothing, play stops at 0 on the next tick.
    auto failed = recordOf (180.0);
    failed->measured = false;
    for (const SharedMeasurement& r : { SharedMeasurement(), SharedMeasurement (failed) })
    {
        f.transport.setRecord (r);
        f.transport.seekTo (12.0);
        EXPECT_EQ (f.transport.getPlayheadSeconds(), 0.0);
        f.transport.playPause();
        EXPECT_TRUE (f.transport.isPlaying());
        f.tick();
        EXPECT_FALSE (f.transport.isPlaying());
        EXPECT_EQ (f.transport.getPlayheadSeconds(), 0.0);
    }

    // Whenever the marker is not running, the scope's overlay is emptied.
    EXPECT_FALSE (f.overlays.empty());
    EXPECT_EQ (f.overlays.back(), 0);
}

TEST (PlayheadTransport, OverlayHoldsTheAudioUnderTheMarkerOnTheLevelsPage)
{
    testaudio::TempFolder folder;
    Fixture f;
    f.listen();
    const auto stereo = ramp (2, 3.0);
    const auto record = measuredFile (folder.getFile ("stereo.wav"), stereo, f.formats);
    ASSERT_TRUE (record->measured) << record->errorText;

    f.transport.setRecord (record);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return f.transport.getOverlayAudio().isOpen(); }, 10000));

    f.transport.setSpeedIndex (0);
    f.transport.playPause();
    ASSERT_TRUE (f.ready (*record, 0.0));
    f.tick (Page::levels);
    ASSERT_EQ (f.overlays.back(), 4800);     // 100 ms at 48 kHz, from the start
    EXPECT_EQ (f.lastLeftSamples[0], stereo[0][0]);
    EXPECT_EQ (f.lastRightSamples[0], stereo[1][0]);
    EXPECT_EQ (f.lastLeftSamples[4799], stereo[0][4799]);

    ASSERT_TRUE (f.ready (*record, 0.1));
    f.tick (Page::levels);                   // 0.1 s on
    ASSERT_EQ (f.overlays.back(), 4800);
    EXPECT_EQ (f.lastLeftSamples[0], stereo[0][4800]);
    EXPECT_EQ (f.lastRightSamples[17], stereo[1][4817]);

    // On the Loudness page nothing is read.
    const auto reads = f.overlays.size();
    f.tick (Page::loudness);
    EXPECT_EQ (f.overlays.size(), reads);

    // A seek: the audio there is shown once the reader has it (a tick that does not move the
    // marker shows it). Near the end only what is left, and never more than 100 ms.
    f.transport.seekTo (2.98);
    ASSERT_TRUE (f.ready (*record, 2.98));
    f.tick (Page::levels, 0.0);
    EXPECT_EQ (f.overlays.back(), 960);
    EXPECT_EQ (f.lastLeftSamples[959], stereo[0][143999]);
    f.transport.seekTo (3.0 - 1.0 / 48000.0);
    ASSERT_TRUE (f.ready (*record, 3.0 - 1.0 / 48000.0));
    f.tick (Page::levels, 0.0);
    EXPECT_EQ (f.overlays.back(), 1);
    for (auto n : f.overlays)
        EXPECT_LE (n, 4800);

    // Paused: the overlay is emptied, also after a seek.
    f.transport.playPause();
    EXPECT_EQ (f.overlays.back(), 0);
    f.transport.seekTo (1.0);
    EXPECT_EQ (f.overlays.back(), 0);
}

TEST (PlayheadTransport, MonoOverlayGetsTheSameSamplesForBothChannels)
{
    testaudio::TempFolder folder;
    Fixture f;
    f.listen();
    const auto mono = ramp (1, 1.0);
    const auto record = measuredFile (folder.getFile ("mono.wav"), mono, f.formats);
    ASSERT_TRUE (record->measured) << record->errorText;
    ASSERT_EQ (record->channelsMeasured, 1);

    f.transport.setRecord (record);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return f.transport.getOverlayAudio().isOpen(); }, 10000));
    f.transport.playPause();
    f.transport.seekTo (0.5);
    ASSERT_TRUE (f.ready (*record, 0.5));
    f.tick (Page::levels, 0.0);
    ASSERT_EQ (f.overlays.back(), 4800);
    EXPECT_EQ (f.lastLeft, f.lastRight);
    EXPECT_EQ (f.lastLeftSamples, f.lastRightSamples);
    EXPECT_EQ (f.lastLeftSamples[3], mono[0][24003]);
}

TEST (PlayheadTransport, AFileGoneSinceItWasMeasuredLeavesTheMarkerRunningWithoutOverlay)
{
    testaudio::TempFolder folder;
    Fixture f;
    f.listen();
    const auto file = folder.getFile ("gone.wav");
    const auto record = measuredFile (file, ramp (2, 2.0), f.formats);
    ASSERT_TRUE (record->measured);
    ASSERT_TRUE (file.deleteFile());

    f.transport.setRecord (record);
    messagepump::pumpFor (300);
    EXPECT_FALSE (f.transport.getOverlayAudio().isOpen());

    f.transport.playPause();
    for (int i = 0; i < 5; ++i)
        f.tick (Page::levels);
    EXPECT_NEAR (f.transport.getPlayheadSeconds(), 0.4, 1.0e-9);
    EXPECT_TRUE (f.transport.isPlaying());
    for (auto n : f.overlays)
        EXPECT_EQ (n, 0);
}

TEST (PlayheadTransport, ASelectionChangedWhileOpeningNeverGetsTheEarlierFile)
{
    testaudio::TempFolder folder;
    Fixture f;
    f.listen();
    const auto first = measuredFile (folder.getFile ("first.wav"), ramp (2, 1.0), f.formats);
    const testaudio::Channels steady { std::vector<float> (48000, 0.75f) };
    const auto second = measuredFile (folder.getFile ("second.wav"), steady, f.formats);

    // Switch straight away, before the first file's reader can arrive.
    f.transport.setRecord (first);
    f.transport.setRecord (second);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return f.transport.getOverlayAudio().isOpen(); }, 10000));
    messagepump::pumpFor (100);
    f.transport.playPause();
    f.transport.seekTo (0.2);
    ASSERT_TRUE (f.ready (*second, 0.2));
    EXPECT_EQ (f.transport.getOverlayAudio().readAt (0.2, *first).count, 0);   // not the file open
    f.tick (Page::levels, 0.0);
    ASSERT_EQ (f.overlays.back(), 4800);
    EXPECT_EQ (f.lastLeftSamples[0], 0.75f);     // the second file's audio
    EXPECT_EQ (f.lastRightSamples[4799], 0.75f);

    // Taking the record away closes the reader.
    f.transport.setRecord (nullptr);
    EXPECT_FALSE (f.transport.getOverlayAudio().isOpen());
}

TEST (PlayheadTransport, ALongOpeningNeverHoldsTheMessageThread)
{
    if (testaudio::run ("command -v ffmpeg > /dev/null") != 0)
        GTEST_SKIP() << "needs the ffmpeg command";

    testaudio::TempFolder folder;
    const auto file = folder.getFile ("twenty minutes.wma");
    ASSERT_TRUE (testaudio::writeLongWma (file, 20));

    // The record as the measurement left it: the overlay's reader has to count the file again.
    auto record = std::make_shared<FileMeasurement>();
    record->path = file.getFullPathName();
    record->sampleRate = 44100.0;
    record->channelsMeasured = 2;
    record->lengthInSamples = (juce::int64) (1200.0 * 44100.0);
    record->durationSeconds = 1200.0;
    record->measured = true;

    // Choosing the file returns while its reader is still being opened on its own thread.
    const auto readersBefore = OverlayAudio::readersRunning();
    auto transport = std::make_unique<PlayheadTransport>();
    transport->setRecord (record);
    EXPECT_TRUE (transport->getOverlayAudio().isOpening());
    messagepump::pumpFor (100);
    EXPECT_FALSE (transport->getOverlayAudio().isOpen());   // still counting

    // The marker runs meanwhile, without audio under it.
    int emptyOverlays = 0;
    transport->onOverlay = [&] (const float*, const float*, int n) { emptyOverlays += n == 0 ? 1 : 0; };
    transport->playPause();
    transport->advance (true, true);
    transport->seekTo (600.0);
    EXPECT_GE (emptyOverlays, 2);

    // Another selection, then the panel going: neither waits for the count to finish, and the
    // reader abandons it and ends.
    transport->setRecord (nullptr);
    EXPECT_FALSE (transport->getOverlayAudio().isOpening());
    transport.reset();
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return OverlayAudio::readersRunning() <= readersBefore; }, 10000));
}
