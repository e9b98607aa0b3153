#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

class FfmpegAudioFormatReader;
class WatchedFileInputStream;

// A reader on one audio file, opened the way the meter opens every file: the registered formats
// that claim the file's name are tried in the manager's order, through a stream that notices when
// a reader runs past the end of the file. Opening a file to read it from anywhere can take a while
// (some formats are counted sample by sample first); an observer follows it and may abandon it, so
// that whoever waits for an opening never waits long once it asks to stop.
//
// A file opened to be read once from front to back (the measurement) is read with readNext, and
// no format counts its samples first: the length is found by reading it.
class OpenedAudioFile
{
public:
    // Called while the file is opened with how far the opening has come (0 to 1); false abandons it.
    // Formats whose opening is quick may never call it.
    using Observer = std::function<bool (double fraction)>;
    enum class Reading { anywhere, frontToBack };

    static OpenedAudioFile open (const juce::File& file, juce::AudioFormatManager& formatManager,
                                 const Observer& observer = {}, Reading reading = Reading::anywhere);

    OpenedAudioFile (OpenedAudioFile&&) noexcept;
    OpenedAudioFile& operator= (OpenedAudioFile&&) noexcept;
    ~OpenedAudioFile();

    // Null when no format could open the file or the opening was abandoned.
    juce::AudioFormatReader* getReader() const noexcept { return reader.get(); }
    std::unique_ptr<juce::AudioFormatReader> releaseReader() noexcept;

    // The observer asked to stop.
    bool wasAbandoned() const noexcept { return abandoned; }

    // The framework's PCM readers convert 8, 16, 24 and 32-bit samples only; other widths in a
    // header would read as silence (and a width under 8 bits divides by a zero frame size).
    bool hasReadableSampleWidth() const noexcept;

    // A read so far needed bytes the file does not hold: the file was cut off. The framework's
    // readers fill such gaps with zeros and report success, so this is how a cut shows.
    bool isCut() const noexcept;

    // Front to back: the next at most `maxSamples` samples after those handed out before, as
    // `numChannels` channel pointers (the file's first channels; past the file's channel count, its
    // first channel again, so a one-channel file read as two gives its channel twice), good until
    // the next call. `end` after the last sample; `failed` for good once a read failed or needed
    // what the file does not hold.
    enum class Next { samples, end, failed };
    Next readNext (int maxSamples, const float** channels, int numChannels, int& numSamples);

    // Whether the reader's lengthInSamples is exact: a file read front to back may only estimate it
    // until readNext has said `end` (then the samples handed out are the length).
    bool isLengthExact() const noexcept;

private:
    OpenedAudioFile() = default;

    // How a cut-off file shows itself through the stream, per kind of reader.
    enum class CutCheck
    {
        none,           // the reader checks its own end (FFmpeg's) or cannot tell (others)
        exactReads,     // PCM readers ask for exactly the bytes a stretch of samples occupies
        decoderAtEnd    // a FLAC decoder that wants more data after the last byte has lost the rest
    };

    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedFileInputStream* stream = nullptr;            // owned by the reader
    FfmpegAudioFormatReader* onePass = nullptr;          // the reader, when FFmpeg's reads front to back
    CutCheck check = CutCheck::none;
    bool abandoned = false;

    // Front to back through the framework's readers.
    juce::AudioBuffer<float> buffer;
    juce::int64 position = 0;
    bool failed = false;
};
