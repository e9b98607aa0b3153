#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The reader of FfmpegAudioFormat. Gives 32-bit float samples at the audio stream's own rate
// and channel count, as FFmpeg decodes them (encoder delay and padding trimmed as FFmpeg trims
// them, and an MP4 file's AAC ending where its sample table says).
//
// It is read in one of two ways, chosen at opening:
// - from anywhere: `lengthInSamples` is exact from the start: opening counts the samples (from the
//   packets, or by decoding the file once where only decoding tells, as for Windows Media) and notes
//   where each stretch of audio starts, so that a read from any position can seek and then decode
//   up to the exact sample. Counting can take a while, so whoever opens a file may watch it: the
//   observer is called for every packet or frame counted with how far through the opening it is
//   (0 to 1; the decoding count, the slow one, takes everything above 0.1), and returning false
//   abandons the opening at once.
// - front to back, once (readNext): opening is quick and `lengthInSamples` is only the container's
//   estimate (0 when it has none) until the decoding has found the end; then it is exact. The file
//   is decoded once. A random read on such a reader counts the file first and reads from anywhere
//   from then on.
//
// A read fails (returns false, or Next::failed) when decoding fails in the range it needs, or when
// it needs the end of a file that stopped early; it never hands back silence in place of audio.
class FfmpegAudioFormatReader : public juce::AudioFormatReader
{
public:
    using OpeningObserver = std::function<bool (double fraction)>;
    enum class Reading { anywhere, frontToBack };

    // Takes ownership of `stream` when it returns a reader; otherwise the stream stays the caller's.
    static std::unique_ptr<FfmpegAudioFormatReader> open (juce::InputStream& stream,
                                                          const juce::String& formatName,
                                                          const OpeningObserver& observer = {},
                                                          Reading reading = Reading::anywhere);
    ~FfmpegAudioFormatReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // Front to back: the next at most `maxSamples` samples after those handed out before, as one
    // pointer per channel (numChannels of them) into the decoded audio, good until the next call.
    // `end` once the decoding has found the end, and `failed` for good once anything went wrong.
    enum class Next { samples, end, failed };
    Next readNext (int maxSamples, const float* const*& channels, int& numSamples);

    // Whether lengthInSamples is exact: always, except front to back before the end was found.
    bool isLengthExact() const noexcept;

    // The layout the audio stream states; discrete channels when it states none the framework can hold.
    juce::AudioChannelSet getChannelLayout() override;

    static constexpr int maxChannels = 64;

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
    bool startOnePass();
    bool takeFrame();
    bool becomeEmpty();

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

    // Follows the decoded frames' timestamps. Demuxers drop damaged pages or packets quietly (Ogg,
    // ASF): the audio after them jumps ahead in time, and stays ahead. A frame alone ahead, with the
    // next one back in line, is only a demuxer's rounding (Ogg Vorbis at some page boundaries).
    struct TimeLine
    {
        double expected = -1.0;   // where the next frame should start, in seconds
        bool jumped = false;      // the last frame was ahead of it

        // False when audio was found missing.
        bool follow (double time, double duration, double timeBase);
    };

    // Reading front to back.
    struct OnePass
    {
        bool endsProperly = true;      // the file's own checks of its end (Ogg, ASF)
        bool checkMp3Frames = false;   // an MP3 that may state how many frames it holds
        bool failed = false;           // for good, also when a fault showed before the first frame
        bool lengthFound = false;
        TimeLine timeLine;
    };

    std::unique_ptr<Decoder> decoder;
    const OpeningObserver* openingObserver = nullptr;   // only while opening
    bool openingAbandoned = false;
    std::vector<IndexEntry> index;
    bool indexUsable = true;
    juce::int64 failFrom = -1;         // reads needing this sample or later fail (-1: none)
    std::optional<OnePass> onePass;    // set while the reader is read front to back
    juce::AudioChannelSet layout;      // as the stream's parameters state it

    // The frame at hand, planar: its channels (into the decoder's frame, or into `converted`).
    const float* frameChannels[maxChannels] {};
    const float* handedOut[maxChannels] {};
    juce::AudioBuffer<float> converted;
    juce::int64 frameStart = 0;        // its first sample's position in the file
    int frameLength = 0;
    int frameOffset = 0;               // front to back: how much of it has been handed out
    bool positionKnown = false;        // after a seek, positions are unknown until an indexed frame

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FfmpegAudioFormatReader)
};
