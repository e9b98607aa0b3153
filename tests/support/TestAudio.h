#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

// Small audio fixtures, made by the tests themselves.
namespace testaudio
{
    using Channels = std::vector<std::vector<float>>;

    // A new folder under the system's temporary folder, created atomically, so test programs
    // running side by side never share one (and never delete each other's).
    juce::File createUniqueTempFolder (const juce::String& prefix);

    // A folder under the system's temporary folder, deleted with the object (read-only parts too).
    class TempFolder
    {
    public:
        explicit TempFolder (const juce::String& prefix = "tonnika-test");
        ~TempFolder();
        juce::File getFile (const juce::String& name) const { return folder.getChildFile (name); }
        const juce::File& get() const { return folder; }

    private:
        juce::File folder;
    };

    // Appends `seconds` of a sine of the given peak amplitude (linear) and frequency to every channel.
    void appendSine (Channels& channels, double sampleRate, double seconds, double frequency,
                     double amplitude, double phaseRadians = 0.0);
    void appendSilence (Channels& channels, double sampleRate, double seconds);
    // White noise with a fixed seed, so a fixture is the same on every run.
    void appendNoise (Channels& channels, double sampleRate, double seconds, double amplitude, juce::int64 seed);

    double dbToGain (double db);

    // Two seconds of stereo at 48 kHz, silent but for a short burst close to half the rate at 1.05 s
    // in both channels: the standard's 4x interpolation reads its true peak about half a dB low
    // (-3.66 dBTP against -3.10).
    Channels nearNyquistBurst();

    // Writes a WAV file: bitsPerSample 16, 24 or 32 (32 writes IEEE float). Returns false on failure.
    bool writeWav (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample = 32);
    bool writeAiff (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample = 24);
    bool writeFlac (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample = 24);
    // A 32-bit float WAV whose channel mask states `layout`; a discrete layout writes no mask at all.
    bool writeWavWithLayout (const juce::File& file, const Channels& channels, double sampleRate,
                             const juce::AudioChannelSet& layout);

    // Runs a shell command; returns its exit status.
    int run (const juce::String& command);

    // A long stereo Windows Media file made quickly with the ffmpeg command (a 20-second piece of
    // noise joined to itself without re-encoding). Opening such a file decodes it whole to count its
    // samples, so it stands for any file whose opening takes a while. Returns false on failure.
    bool writeLongWma (const juce::File& file, int minutes);
}
