#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

// The reader of FfmpegAudioFormat. Gives 32-bit float samples at the audio stream's own rate
// and channel count. `lengthInSamples` is exactly the number of samples FFmpeg's decoding of the
// file yields (encoder delay and padding trimmed as FFmpeg trims them): opening decodes the file
// once to count them, and notes where each stretch of audio starts so that a read from any
// position can seek and then decode up to the exact sample.
//
// A read fails (returns false) when decoding fails in the range it needs, or when it needs the
// end of a file that stopped early; it never hands back silence in place of audio.
//
// Counting can take a while (a long Windows Media file is decoded whole), so whoever opens a file
// may watch it: the observer is called for every packet or frame counted with how far through the
// opening it is (0 to 1; the decoding count, the slow one, takes everything above 0.1), and
// returning false abandons the opening at once.
class FfmpegAudioFormatReader : public juce::AudioFormatReader
{
public:
    using OpeningObserver = std::function<bool (double fraction)>;

    // Takes ownership of `stream` when it returns a reader; otherwise the stream stays the caller's.
    static std::unique_ptr<FfmpegAudioFormatReader> open (juce::InputStream& stream,
                                                          const juce::String& formatName,
                                                          const OpeningObserver& observer = {});
    ~FfmpegAudioFormatReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // The layout the audio stream states; discrete channels when it states none the framework can hold.
    juce::AudioChannelSet getChannelLayout() override;

    struct Decoder; // FFmpeg's state for one pass over the file

private:
    FfmpegAudioFormatReader (juce::InputStream& stream, const juce::String& formatName);

    struct Tally;

    bool countSamples();
    bool countFromPackets (Tally&);
    bool decodingConfirms (const Tally&);
    bool countByDecoding (Tally&);
    bool keepOpening (double passStart, double passShare);
    bool restart();
    bool seekNear (juce::int64 target);
    bool decodeNextFrame();
    bool moveTo (juce::int64 target);

    // Where a decoded frame with a given timestamp starts, kept every tenth of a second or so.
    struct IndexEntry
    {
        juce::int64 pts;
        juce::int64 sample;
    };

    // What counting the file found.
    struct Tally
    {
        juce::int64 count = 0;
        juce::int64 packetSamples = 0; // what the packets hold before any trimming
        juce::int64 errorAt = -1;      // samples counted when the first fault showed
        std::vector<IndexEntry> index;
        bool indexUsable = true;       // timestamps rise, so a timestamp finds its entry
        static constexpr size_t earlyFrames = 8;
        std::vector<juce::int64> earlyEnds; // where the first frames end, by the packets

        void noteError() { if (errorAt < 0) errorAt = count; }
        void addIndexEntry (int64_t pts, double rate);
    };

    std::unique_ptr<Decoder> decoder;
    const OpeningObserver* openingObserver = nullptr;   // only while counting
    bool openingAbandoned = false;
    std::vector<IndexEntry> index;
    bool indexUsable = true;
    juce::int64 failFrom = -1;         // reads needing this sample or later fail (-1: none)
    juce::AudioChannelSet layout;      // as the stream's parameters state it

    juce::AudioBuffer<float> frame;    // the current decoded frame, planar
    juce::int64 frameStart = 0;        // its first sample's position in the file
    int frameLength = 0;
    bool positionKnown = false;        // after a seek, positions are unknown until an indexed frame

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FfmpegAudioFormatReader)
};
