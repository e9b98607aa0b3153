/*
 * Writes twenty seconds of a 1 kHz stereo sine at -23 dB to a WAV file, measures it with the
 * driver and checks that it reads -23 LUFS, printing the other figures for a look.
 */
#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

TEST (Smoke, SineMinus23)
{
    testaudio::TempFolder temp;
    testaudio::Channels ch (2);
    testaudio::appendSine (ch, 48000, 20.0, 1000.0, testaudio::dbToGain (-23.0));
    auto file = temp.getFile ("a.wav");
    ASSERT_TRUE (testaudio::writeWav (file, ch, 48000));
    juce::AudioFormatManager fm;
    registerAudioFormats (fm);
    auto r = measureFile (file.getFullPathName(), fm, -0.3, {});
    EXPECT_TRUE (r.measured) << r.errorText;
    EXPECT_NEAR (r.integratedLufs, -23.0, 0.1);
    // Twenty seconds with one momentary reading each 100 ms gives 200.
    EXPECT_EQ (r.momentaryHistory.size(), 200);
    printf ("I=%f TP=%f SP=%f corr=%f m2s=%f max=%u\n", r.integratedLufs, r.truePeakLeftDbtp, r.samplePeakMaxDbfs,
            r.correlationHistory.getLast(), r.sideToMidRatio, r.imageDensityMax);
}
