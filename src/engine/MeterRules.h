#pragma once

#include "engine/FileMeasurement.h"

#include <juce_core/juce_core.h>

// The rules every reader of a measurement shares: the file table, the pages, the reports and
// tonnika-measure. What counts as missing, off target, over the threshold or at full scale, the
// mono verdict, and how levels and lengths are written. Depends on nothing of the user interface.
namespace meterrules
{
    constexpr double defaultTarget = -14.0;        // LUFS
    constexpr double defaultThreshold = -0.3;      // dBTP
    constexpr double thresholdMin = -6.0;          // the threshold is kept within these wherever it
    constexpr double thresholdMax = 0.0;           // enters: the panel, the settings file, tonnika-measure

    // A threshold within the limits; the default for a value that is not a number.
    double clampThreshold (double dbtp) noexcept;

    constexpr double targetTolerance = 1.0;        // LU either side of the target that still passes
    constexpr double monoThinsOutAbove = 1.5;      // LU lost when summed to mono
    constexpr double monoCollapsesAbove = 3.0;

    // A level at or below -190 has no value (-200 marks it).
    bool isMissing (double level) noexcept;

    // Integrated loudness is present and more than 1 LU from the target. Exactly 1 LU passes.
    bool isOffTarget (double integratedLufs, double target) noexcept;

    // The true peak is above the threshold. Equal passes.
    bool isOverThreshold (double truePeakDbtp, double threshold) noexcept;

    // A file with any true-peak over at all shows its count of overs in red.
    bool oversAreRed (int overs) noexcept;

    // "3 true peak overs above -0.3 dBTP": a count of overs with the threshold they were counted
    // against when the file was measured, which is the only one they can be quoted against.
    juce::String oversText (int overs, double countedAbove);

    // The threshold a record's overs were counted against; `fallback` for a record that does not say.
    double oversThreshold (const FileMeasurement&, double fallback) noexcept;

    // Two thresholds that read the same with one decimal.
    bool sameThreshold (double a, double b);

    // A sample reached full scale (0 dBFS or more).
    bool isFullScale (double samplePeakDbfs) noexcept;

    // Samples in one 100 ms measuring block: round(rate x 0.1), at least one. Every history holds
    // one entry per block, the last one possibly shorter.
    juce::int64 blockLength (double sampleRate) noexcept;
    // The whole blocks of a file: its history entries that are not a shorter last block. A shorter
    // last block completes no gating block, so its loudness entries only repeat the ones before.
    juce::int64 wholeBlocks (juce::int64 lengthInSamples, double sampleRate) noexcept;
    int wholeBlocks (const FileMeasurement&) noexcept;

    // The largest true peak over every measured channel.
    double truePeak (const FileMeasurement&) noexcept;

    // The true peak (dBTP) of one measured channel as the record gives it: the first two from its own
    // figures, the others from its per-channel ones (the precise figure where the record takes it).
    double channelTruePeak (const FileMeasurement&, int channel) noexcept;

    // The name of a measured channel: "L", "R", "C", "LFE", "Ls", ...; "M" for a mono file's one channel.
    juce::String channelName (const FileMeasurement&, int channel);

    // The measured channel whose true peak is the file's (the first of equals).
    int loudestChannel (const FileMeasurement&) noexcept;

    // The layout of a file of more than two channels ("5.1", "7.1", "6 ch"); empty for mono and stereo.
    juce::String wideLayoutName (const FileMeasurement&);

    // What the channel column says: "Mono", "St", or the layout of a wider file ("5.1", "7.1", "6 ch").
    juce::String channelsText (const FileMeasurement&);

    // How the file was measured, where that is not the plain way of a stereo or mono file: the layout
    // and which channels ("5.1, all channels, ITU-R BS.1770-5 weights"), "as dual mono", "precise true
    // peak", joined by "; ". Empty for a stereo or mono file measured the plain way.
    juce::String measuredAsText (const FileMeasurement&);

    // The largest of the first `count` entries of a level history (all of them when `count` is
    // negative or past the end); missing (-200) for an empty stretch.
    double largestLevel (const juce::Array<float>& history, int count = -1) noexcept;

    // The delivery check: neither off target nor over the threshold. A file without a loudness
    // reading (digital silence) cannot be off target, so it passes when its peak does.
    bool passesDelivery (double integratedLufs, double truePeakDbtp, double target, double threshold) noexcept;
    bool passesDelivery (const FileMeasurement&, double target, double threshold) noexcept;

    // The delivery check's word: "PASS" or "CHECK".
    const char* deliveryWord (bool passes) noexcept;

    enum class MonoVerdict { holdsUp, thinsOut, collapses };

    MonoVerdict monoVerdict (double monoLossLu) noexcept;

    // "HOLDS UP", "THINS OUT", "COLLAPSES".
    const char* monoWord (MonoVerdict) noexcept;
    inline const char* monoWord (double monoLossLu) noexcept { return monoWord (monoVerdict (monoLossLu)); }

    // The value with exactly one decimal in fixed notation ("-14.0"); a negative zero reads "0.0".
    juce::String oneDecimal (double value);

    // `dash` when the level is missing, otherwise oneDecimal followed by `unit` (" LUFS", " dBTP", ...).
    juce::String levelText (double level, const juce::String& dash, const juce::String& unit = {});

    // Minutes and seconds of the whole seconds (truncated toward zero): 0:59, 3:07, 60:00, 75:03.
    // Minutes are not padded and never roll over into hours.
    juce::String minutesSeconds (double seconds);
}
