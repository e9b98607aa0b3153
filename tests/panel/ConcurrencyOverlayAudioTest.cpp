// The playhead's reader is opened on a thread of its own while the selection changes on the
// message thread: what arrives is always the file last chosen, whatever the timing.
#include "panel/OverlayAudio.h"

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/MessagePump.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

TEST (ConcurrencyOverlayAudio, ChoicesChangingWhileReadersOpenNeverMixUpTheFiles)
{
    testaudio::TempFolder folder;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);

    const auto write = [&] (const juce::String& name, int channels, float value)
    {
        const testaudio::Channels ch ((size_t) channels, std::vector<float> (24000, value));
        const auto file = folder.getFile (name);
        EXPECT_TRUE (testaudio::writeWav (file, ch, 48000.0, 32));
        return measureFile (file.getFullPathName(), formats, -0.3, {});
    };
    const auto first = write ("first.wav", 2, 0.25f);
    const auto second = write ("second.wav", 1, -0.5f);
    ASSERT_TRUE (first.measured && second.measured);

    OverlayAudio audio;
    int opened = 0;
    audio.onOpened = [&] { ++opened; };

    juce::Random random (17);
    for (int round = 0; round < 200; ++round)
    {
        switch (random.nextInt (3))
        {
            case 0:  audio.open (first.path); break;
            case 1:  audio.open (second.path); break;
            default: audio.close(); break;
        }
        // The marker moves meanwhile, so the reader is asked for audio here and there.
        audio.follow (random.nextDouble() * 0.5, (double) random.nextInt (17));
        audio.readAt (random.nextDouble() * 0.5, random.nextBool() ? first : second);
        if (random.nextBool())
            messagepump::pumpFor (random.nextInt (4));
        else
            juce::Thread::sleep (random.nextInt (3));
    }

    audio.open (second.path);
    audio.follow (0.1, 16.0);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return audio.isOpen() && audio.readAt (0.1, second).count > 0; }, 10000));
    messagepump::pumpFor (50);    // anything still on its way must not replace it
    EXPECT_EQ (audio.readAt (0.1, first).count, 0);
    const auto block = audio.readAt (0.1, second);
    ASSERT_EQ (block.count, 4800);
    EXPECT_EQ (block.left[0], -0.5f);
    EXPECT_EQ (block.right[4799], -0.5f);
    EXPECT_GE (opened, 1);

    audio.close();
    EXPECT_FALSE (audio.isOpen());
    EXPECT_EQ (audio.readAt (0.1, second).count, 0);
}
