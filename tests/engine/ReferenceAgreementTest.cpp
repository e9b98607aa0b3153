// Integrated loudness and loudness range against libebur128's histogram mode, on signals with
// real dynamics: noise bursts, level ramps, silence gaps, a mono file and a 44.1 kHz file.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

#if TONNIKA_HAVE_EBUR128
 #include <ebur128.h>
#endif

namespace
{
    struct Reference
    {
        double integrated = 0.0, range = 0.0;
    };

#if TONNIKA_HAVE_EBUR128
    Reference libebur128 (const testaudio::Channels& channels, double sampleRate)
    {
        const auto numChannels = (unsigned) channels.size();
        auto* state = ebur128_init (numChannels, (unsigned long) sampleRate,
                                    EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM);
        std::vector<float> interleaved (channels[0].size() * numChannels);
        for (size_t i = 0; i < channels[0].size(); ++i)
            for (unsigned c = 0; c < numChannels; ++c)
                interleaved[i * numChannels + c] = channels[c][i];
        ebur128_add_frames_float (state, interleaved.data(), channels[0].size());
        Reference r;
        ebur128_loudness_global (state, &r.integrated);
        ebur128_loudness_range (state, &r.range);
        ebur128_destroy (&state);
        return r;
    }
#endif

    // Noise whose level follows a slow swell (a programme's dynamics) in 250 ms steps, with bursts
    // 6 dB up and gaps of digital silence. libebur128 takes a short-term value once a second, we take
    // one every 100 ms, so the signal moves smoothly enough for both to sample the same distribution.
    testaudio::Channels dynamicSignal (int numChannels, double sampleRate, double seconds, juce::int64 seed)
    {
        testaudio::Channels ch ((size_t) numChannels);
        juce::Random random (seed);
        const auto step = (size_t) std::llround (sampleRate * 0.25);
        const auto steps = (int) (seconds / 0.25);
        for (int s = 0; s < steps; ++s)
        {
            const auto t = s * 0.25;
            const bool gap = std::fmod (t, 13.0) >= 12.0;
            const bool burst = std::fmod (t, 7.0) < 1.5;
            const auto swell = -30.0 + 12.0 * std::sin (2.0 * M_PI * t / 37.0);
            const auto db = swell + (burst ? 6.0 : 0.0) + random.nextDouble() * 2.0;
            const auto gain = gap ? 0.0 : testaudio::dbToGain (db);
            for (auto& channel : ch)
                for (size_t i = 0; i < step; ++i)
                    channel.push_back ((float) (gain * (random.nextDouble() * 2.0 - 1.0)));
        }
        return ch;
    }
}

TEST (ReferenceAgreement, MatchesLibebur128)
{
#if ! TONNIKA_HAVE_EBUR128
    GTEST_SKIP() << "libebur128 is not installed";
#else
    testaudio::TempFolder temp;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);

    struct Case { int channels; double sampleRate; double seconds; };
    const Case cases[] = { { 2, 48000.0, 80.0 }, { 1, 48000.0, 70.0 }, { 2, 44100.0, 75.0 } };
    juce::int64 seed = 11;
    for (const auto& c : cases)
    {
        const auto signal = dynamicSignal (c.channels, c.sampleRate, c.seconds, seed++);
        const auto file = temp.getFile ("dynamic.wav");
        ASSERT_TRUE (testaudio::writeWav (file, signal, c.sampleRate, 32));
        const auto ours = measureFile (file.getFullPathName(), formats, -0.3, {});
        const auto reference = libebur128 (signal, c.sampleRate);

        ASSERT_TRUE (ours.measured) << ours.errorText;
        EXPECT_TRUE (ours.hasLoudnessRange);
        EXPECT_NEAR (ours.integratedLufs, reference.integrated, 0.05) << c.channels << " channels at " << c.sampleRate;
        EXPECT_NEAR (ours.loudnessRangeLu, reference.range, 0.2) << c.channels << " channels at " << c.sampleRate;
        std::printf ("%d ch %.0f Hz: I %.4f (libebur128 %.4f), LRA %.4f (libebur128 %.4f)\n", c.channels,
                     c.sampleRate, ours.integratedLufs, reference.integrated, ours.loudnessRangeLu, reference.range);
    }
#endif
}
