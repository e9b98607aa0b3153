// The precise true peak against peaks known exactly: sines (their amplitude) and signals whose
// band-limited peak a long FFT interpolation gives; and the standard 4x figure left as it was.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeterEngine.h"
#include "engine/PreciseTruePeak.h"
#include "support/MeasuredFile.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
    using Samples = std::vector<float>;
    constexpr double tolerance = 0.05;   // dB

    double db (double amplitude) { return 20.0 * std::log10 (amplitude); }

    // In place, radix 2; `inverse` leaves out the 1/N.
    void fft (std::vector<std::complex<double>>& a, bool inverse)
    {
        const auto n = a.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            auto bit = n >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        for (size_t length = 2; length <= n; length <<= 1)
        {
            const auto angle = 2.0 * M_PI / (double) length * (inverse ? 1.0 : -1.0);
            const std::complex<double> step (std::cos (angle), std::sin (angle));
            for (size_t start = 0; start < n; start += length)
            {
                std::complex<double> w (1.0);
                for (size_t k = 0; k < length / 2; ++k, w *= step)
                {
                    const auto u = a[start + k], v = a[start + k + length / 2] * w;
                    a[start + k] = u + v;
                    a[start + k + length / 2] = u - v;
                }
            }
        }
    }

    // The peak of the band-limited signal through the samples, which are taken as one period (their
    // count a power of two): the spectrum padded with zeros to 64 times the length, transformed back,
    // and a parabola through the highest point and its neighbours.
    double fftPeak (const Samples& x)
    {
        constexpr size_t factor = 64;
        const auto n = x.size();
        std::vector<std::complex<double>> spectrum (n);
        for (size_t i = 0; i < n; ++i)
            spectrum[i] = x[i];
        fft (spectrum, false);

        std::vector<std::complex<double>> padded (n * factor);
        for (size_t k = 0; k < n / 2; ++k)
            padded[k] = spectrum[k];
        for (size_t k = 1; k < n / 2; ++k)
            padded[n * factor - k] = spectrum[n - k];
        padded[n / 2] = padded[n * factor - n / 2] = spectrum[n / 2] * 0.5;   // half-rate term split between its two images
        fft (padded, true);

        size_t top = 0;
        for (size_t i = 0; i < padded.size(); ++i)
            if (std::abs (padded[i].real()) > std::abs (padded[top].real()))
                top = i;
        const auto at = [&] (size_t i) { return std::abs (padded[i % padded.size()].real()) / (double) n; };
        const auto before = at (top + padded.size() - 1), value = at (top), after = at (top + 1);
        const auto curve = before - 2.0 * value + after;
        return curve < 0.0 ? value - 0.125 * (after - before) * (after - before) / curve : value;
    }

    // Everything at or above `fraction` of the rate taken out (the samples are one period).
    Samples lowPassed (const Samples& x, double fraction)
    {
        const auto n = x.size();
        std::vector<std::complex<double>> spectrum (n);
        for (size_t i = 0; i < n; ++i)
            spectrum[i] = x[i];
        fft (spectrum, false);
        for (size_t k = 0; k < n; ++k)
            if ((double) std::min (k, n - k) >= fraction * (double) n)
                spectrum[k] = 0.0;
        fft (spectrum, true);
        Samples out (n);
        for (size_t i = 0; i < n; ++i)
            out[i] = (float) (spectrum[i].real() / (double) n);
        return out;
    }

    // A sine with 50 ms raised-cosine fades, so that its ends add nothing above its amplitude.
    Samples fadedSine (double rate, double seconds, double frequency, double amplitude, double phase)
    {
        Samples s ((size_t) std::llround (rate * seconds));
        const auto fade = (size_t) (0.05 * rate);
        for (size_t i = 0; i < s.size(); ++i)
        {
            const auto edge = std::min (i, s.size() - 1 - i);
            const auto gain = edge < fade ? 0.5 - 0.5 * std::cos (M_PI * (double) edge / (double) fade) : 1.0;
            s[i] = (float) (gain * amplitude * std::sin (2.0 * M_PI * frequency * (double) i / rate + phase));
        }
        return s;
    }

    Samples repeated (const Samples& period, size_t length)
    {
        Samples s (length);
        for (size_t i = 0; i < length; ++i)
            s[i] = period[i % period.size()];
        return s;
    }

    class PreciseTruePeakFile : public ::testing::Test
    {
    protected:
        PreciseTruePeakFile() { registerAudioFormats (formats); }

        MeasuredFile measure (const Samples& samples, double rate, bool precise)
        {
            const auto file = temp.getFile ("signal.wav");
            EXPECT_TRUE (testaudio::writeWav (file, { samples }, rate, 32));
            MeasureFileOptions options;
            options.precisePeak = precise;
            auto r = MeasuredFile::of (file, formats, options);
            EXPECT_TRUE (r.record.measured) << r.record.errorText;
            return r;
        }

        // Measures with and without the precise peak, checks that the standard figures are the same to the
        // last bit, and prints a line of the table.
        double precisePeak (const char* what, const Samples& samples, double rate, double reference)
        {
            const auto with = measure (samples, rate, true), without = measure (samples, rate, false);
            EXPECT_EQ (with.record.truePeakLeftDbtp, without.record.truePeakLeftDbtp) << what;
            EXPECT_EQ (with.record.truePeakRightDbtp, without.record.truePeakRightDbtp) << what;
            EXPECT_EQ (with.record.samplePeakMaxDbfs, without.record.samplePeakMaxDbfs) << what;
            EXPECT_EQ (with.record.integratedLufs, without.record.integratedLufs) << what;
            EXPECT_EQ (with.record.truePeakOvers, without.record.truePeakOvers) << what;
            EXPECT_EQ (with.record.samplePeakLeftHistory, without.record.samplePeakLeftHistory) << what;
            EXPECT_FALSE (without.figures.precise);
            EXPECT_TRUE (with.figures.precise);

            const auto precise = with.figures.preciseTruePeakDbtp();
            EXPECT_GE (precise, with.record.samplePeakMaxDbfs - 1e-6) << what;   // a sample is a point of the signal
            std::printf ("%-34s %7.0f Hz  4x %+8.3f  precise %+8.3f  band-limited %+8.3f  error %+7.3f (4x %+7.3f) dB\n",
                         what, rate, with.record.truePeakLeftDbtp, precise, reference, precise - reference,
                         with.record.truePeakLeftDbtp - reference);
            return precise;
        }

        testaudio::TempFolder temp;
        juce::AudioFormatManager formats;
    };
}

TEST_F (PreciseTruePeakFile, SinesReadTheirAmplitude)
{
    struct Case { const char* what; double rate, frequency, amplitude, phase; };
    const Case cases[] = {
        { "quarter of the rate at 45 degrees", 48000.0, 12000.0, 0.5, M_PI / 4.0 },
        { "near half the rate", 44100.0, 20000.0, 0.9, 0.3 },
        { "near half the rate", 48000.0, 22000.0, 0.9, 1.1 },
        { "11.025 kHz file", 11025.0, 5000.0, 0.9, 0.2 },
        { "11.025 kHz file, mid band", 11025.0, 2100.0, 1.2, 0.7 },
        { "8 kHz file", 8000.0, 3700.0, 0.7, 0.5 },
        { "96 kHz file", 96000.0, 43000.0, 0.9, 0.1 },
        { "192 kHz file", 192000.0, 86000.0, 0.9, 2.0 },
        { "1 kHz", 44100.0, 997.0, 0.99, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto reference = db (c.amplitude);
        const auto precise = precisePeak (c.what, fadedSine (c.rate, 0.6, c.frequency, c.amplitude, c.phase), c.rate, reference);
        EXPECT_NEAR (precise, reference, tolerance) << c.what << " at " << c.rate;
    }
}

TEST_F (PreciseTruePeakFile, SquareWavesImpulseAndClippedNoiseMatchAnFftInterpolation)
{
    // Full-scale square waves whose period divides the transform, so that a period is the whole story.
    for (auto [rate, period] : { std::pair<double, size_t> { 48000.0, 64 }, { 44100.0, 32 }, { 96000.0, 128 } })
    {
        Samples one (period);
        for (size_t i = 0; i < period; ++i)
            one[i] = i < period / 2 ? 1.0f : -1.0f;
        const auto reference = db (fftPeak (repeated (one, 1 << 14)));
        const auto whole = (size_t) rate / 2 / period * period;   // the file ends where a period does
        const auto precise = precisePeak ("full-scale square wave", repeated (one, whole), rate, reference);
        EXPECT_NEAR (precise, reference, tolerance) << rate;
        EXPECT_GT (reference, 1.0);   // Gibbs: well over full scale between the samples
    }

    // One full-scale sample in silence: its peak is the sample itself, which the 4x interpolator misses.
    Samples impulse (48000, 0.0f);
    impulse[24000] = 1.0f;
    Samples window (impulse.begin() + 24000 - 2048, impulse.begin() + 24000 + 2048);
    const auto impulseReference = db (fftPeak (window));
    EXPECT_NEAR (precisePeak ("impulse", impulse, 48000.0, impulseReference), impulseReference, tolerance);

    // A loud master's worst: noise driven hard into a clipper, between stretches of silence, then
    // band-limited to 0.47 of the rate as an encoder or a resampler leaves it. (What lies closer to
    // half the rate than that, no interpolator of a hundred taps follows.)
    Samples clipped (1 << 15, 0.0f);
    juce::Random random (77);
    double previous = 0.0;
    for (size_t i = 8192; i < clipped.size() - 8192; ++i)
    {
        previous = 0.6 * previous + 0.4 * (random.nextDouble() * 2.0 - 1.0);
        clipped[i] = (float) (0.95 * std::tanh (6.0 * previous));
    }
    clipped = lowPassed (clipped, 0.47);
    const auto clippedReference = db (fftPeak (clipped));
    EXPECT_NEAR (precisePeak ("clipped noise", clipped, 44100.0, clippedReference), clippedReference, tolerance);
}

TEST_F (PreciseTruePeakFile, SilenceEveryChannelAndDualMono)
{
    const auto silent = measure (Samples (4800, 0.0f), 48000.0, true);
    EXPECT_EQ (silent.figures.preciseTruePeakDbtp(), -200.0);

    // Each of a 5.1 file's channels has its own.
    const auto file = temp.getFile ("six.wav");
    testaudio::Channels six;
    for (int c = 0; c < 6; ++c)
        six.push_back (fadedSine (48000.0, 0.5, 21000.0, 0.1 * (c + 1), 0.3 * c));
    ASSERT_TRUE (testaudio::writeWav (file, six, 48000.0));
    MeasureFileOptions options { MeasureFileOptions::Channels::all, false, true };
    ChannelFigures figures;
    ASSERT_TRUE (measureFileWithOptions (file.getFullPathName(), formats, -0.3, {}, options, &figures).measured);
    ASSERT_EQ (figures.channels.size(), 6u);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR (figures.channels[(size_t) c].preciseTruePeakDbtp, db (0.1 * (c + 1)), tolerance) << c;

    // Dual mono leaves the peak alone.
    options = { MeasureFileOptions::Channels::all, true, true };
    const auto mono = temp.getFile ("mono.wav");
    ASSERT_TRUE (testaudio::writeWav (mono, { six[5] }, 48000.0));
    ASSERT_TRUE (measureFileWithOptions (mono.getFullPathName(), formats, -0.3, {}, options, &figures).measured);
    ASSERT_EQ (figures.channels.size(), 1u);
    EXPECT_NEAR (figures.preciseTruePeakDbtp(), db (0.6), tolerance);
}

namespace
{
    // The search as the measurer runs it: blocks through the standard meter, whose 4x bound goes along.
    PreciseTruePeak searchInBlocks (const Samples& x, double rate, int piece)
    {
        MeterEngine engine;
        engine.prepare (rate, 1);
        PreciseTruePeak precise;
        MeterReadings readings;
        for (size_t start = 0; start < x.size(); start += (size_t) piece)
        {
            const auto n = (int) std::min<size_t> ((size_t) piece, x.size() - start);
            const float* data[2] = { x.data() + start, x.data() + start };
            engine.beginBlock();
            engine.process (data, n);
            engine.endBlock (readings);
            precise.add (x.data() + start, n, engine.blockTruePeakBound (0));
        }
        precise.finish();
        return precise;
    }
}

TEST (PreciseTruePeak, FindsTheHighestPointOnLoudMastersWhereEveryStretchComesNearTheTop)
{
    // Loud masters: tones and a little noise squeezed into a soft clipper just under full scale, so that
    // peaks within a dB of the highest come every few samples and nearly every stretch is searched;
    // and the same with the noise louder and dull, and band-limited as an encoder leaves it; and one
    // with a broken (NaN) sample a few hundred samples from its highest peak. The search must find what
    // looking at every point of the fine grid finds.
    struct Case { const char* what; double rate, noise, drive; bool bandLimited, broken; };
    const Case cases[] = {
        { "soft-clipped tones", 48000.0, 0.05, 5.0, false, false },
        { "soft-clipped tones and noise", 44100.0, 0.4, 4.0, false, false },
        { "soft-clipped, band-limited", 44100.0, 0.4, 5.0, true, false },
        { "soft-clipped, a NaN near the top", 44100.0, 0.4, 5.0, true, true },
    };
    for (const auto& c : cases)
    {
        Samples x (1 << 14);
        juce::Random random (11);
        double dull = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const auto t = (double) i / c.rate;
            const auto tone = std::sin (2.0 * M_PI * 110.0 * t) + 0.5 * std::sin (2.0 * M_PI * 440.0 * t)
                              + 0.33 * std::sin (2.0 * M_PI * 2500.0 * t);
            dull = 0.5 * dull + 0.5 * (random.nextDouble() - 0.5);
            x[i] = (float) (0.966 * std::tanh (c.drive * (0.2 * tone + c.noise * dull)));
        }
        if (c.bandLimited)
            x = lowPassed (x, 0.45);
        if (c.broken)
        {
            const auto top = (size_t) std::distance (x.begin(), std::max_element (x.begin(), x.end(), [] (float a, float b) {
                return std::abs (a) < std::abs (b);
            }));
            x[top < x.size() / 2 ? top + 300 : top - 300] = std::numeric_limits<float>::quiet_NaN();
        }

        const auto everywhere = db (PreciseTruePeak::highestEverywhere (x.data(), (int) x.size()));
        for (int piece : { 4800, 1000, 37 })
        {
            const auto found = searchInBlocks (x, c.rate, piece);
            EXPECT_GE (found.work().searchedSamples, (int64_t) x.size() * 9 / 10) << c.what;
            EXPECT_GT (found.work().refined, 20) << c.what;
            EXPECT_NEAR (db (found.highest()), everywhere, 0.005) << c.what << ", pieces of " << piece;
        }
    }
}

TEST (PreciseTruePeak, SearchesOnlyNearTheTopAndDoesNotDependOnHowSamplesArrive)
{
    // Quiet noise for ten seconds with one loud half second in the middle, all of it below 0.4 of the rate.
    const double rate = 48000.0;
    Samples x (1 << 19);
    juce::Random random (3);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto loud = i >= (size_t) (rate * 5) && i < (size_t) (rate * 5.5);
        x[i] = (float) ((loud ? 0.9 : 0.03) * (random.nextDouble() * 2.0 - 1.0));
    }
    x = lowPassed (x, 0.4);

    const auto run = [&] (int piece) { return searchInBlocks (x, rate, piece); };

    const auto blocks = run (4800);
    EXPECT_EQ (blocks.work().samples, (int64_t) x.size());
    // Quiet stretches are searched only while they come near the loudest so far: after the loud half
    // second, none is (the block after it counts, for the interpolator's delay).
    EXPECT_LE (blocks.work().searchedSamples, (int64_t) (rate * 5.5) + 4800);
    EXPECT_GE (blocks.work().searchedSamples, (int64_t) (rate * 0.5));
    EXPECT_GE (db (blocks.highest()), db (0.9) - 1.0);

    for (int piece : { 1, 37, 1000, 100000 })
        EXPECT_NEAR (db (run (piece).highest()), db (blocks.highest()), 0.001) << piece;
}
