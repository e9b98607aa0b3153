#include "measure/AlbumMeasurement.h"

#include "engine/MeterEngine.h"
#include "engine/MeterRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
}

AlbumMeasurement::AlbumMeasurement()
    : momentaryBins ((size_t) MeterEngine::histogramBins), shortTermBins ((size_t) MeterEngine::histogramBins)
{
    album.kind = MeasureResult::Kind::album;
    album.files = 0;
}

void AlbumMeasurement::add (const MeasureResult& file)
{
    ++album.files;
    if (! file.measured)
        return;
    ++album.filesMeasured;

    commonRate = commonRate < 0.0 || commonRate == file.sampleRate ? file.sampleRate : 0.0;
    album.durationSeconds += file.durationSeconds;
    album.lengthInSamples += file.lengthInSamples;
    album.channelsMeasured = std::max (album.channelsMeasured, file.channelsMeasured);
    album.isMono = album.filesMeasured == 1 ? file.isMono : album.isMono && file.isMono;
    album.truePeakLeftDbtp = std::max (album.truePeakLeftDbtp, file.truePeakLeftDbtp);
    album.truePeakRightDbtp = std::max (album.truePeakRightDbtp, file.truePeakRightDbtp);
    album.surroundTruePeakDbtp = std::max (album.surroundTruePeakDbtp, file.surroundTruePeakDbtp);
    album.preciseTruePeakDbtp = std::max (album.preciseTruePeakDbtp, file.preciseTruePeakDbtp);
    album.samplePeakMaxDbfs = std::max (album.samplePeakMaxDbfs, file.samplePeakMaxDbfs);
    album.truePeakOverCount += file.truePeakOverCount;
    // Summed in whole blocks, as each file counted them, so the album's seconds print as cleanly.
    negativeCorrelationBlocks += std::llround (file.negativeCorrelationSeconds * 10.0);
    album.negativeCorrelationSeconds = (double) negativeCorrelationBlocks / 10.0;

    // The whole 100 ms sub-blocks of the file, and the part of one it ends with (whose history
    // entries only repeat the last ones).
    const auto blockLength = meterrules::blockLength (file.sampleRate);
    const auto& momentary = file.momentaryHistory;
    const auto whole = meterrules::wholeBlocks (file.lengthInSamples, file.sampleRate);
    fileBlocks = (int) std::min<juce::int64> ({ whole, (juce::int64) momentary.size(),
                                                (juce::int64) file.shortTermHistory.size() });
    const auto rest = fileBlocks == whole
                          ? (double) (file.lengthInSamples % blockLength) / (double) blockLength
                          : 0.0;

    // A file shorter than one momentary window has no loudness to join: it is left out rather than
    // taken for silence, which would pull the windows around it down.
    if (fileBlocks < MeterEngine::momentarySubBlocks)
        return;

    // Each sub-block's power, for the windows across the joins: the power of the 400 ms window it
    // falls in, counted from the start of the file (so the sums over the first 4, 8, 12... sub-blocks
    // are exact), the last incomplete group taking the file's last window.
    const auto wholeGroups = fileBlocks / MeterEngine::momentarySubBlocks;
    for (int k = 0; k < fileBlocks; ++k)
    {
        const auto group = k / MeterEngine::momentarySubBlocks;
        const auto window = group < wholeGroups ? group * MeterEngine::momentarySubBlocks + 3 : fileBlocks - 1;
        feed (file, MeterEngine::lufsToPower (momentary[window]), 1.0, k + 1.0);
    }
    feed (file, MeterEngine::lufsToPower (momentary[fileBlocks - 1]), rest, fileBlocks + rest);
}

void AlbumMeasurement::feed (const MeasureResult& file, double power, double length, double endsAt)
{
    constexpr double slack = 1e-9;
    for (auto left = length; left > slack;)
    {
        const auto take = std::min (left, 1.0 - pendingFill);
        pendingEnergy += power * take;
        pendingFill += take;
        left -= take;
        if (pendingFill >= 1.0 - slack)
        {
            completeSubBlock (file, endsAt - left);
            pendingEnergy = 0.0;
            pendingFill = 0.0;
        }
    }
}

void AlbumMeasurement::completeSubBlock (const MeasureResult& file, double endsAt)
{
    ring[(size_t) ringNext] = pendingEnergy;
    ringNext = (ringNext + 1) % MeterEngine::powerRingSize;
    ++subBlocks;

    // A window inside the file has the file's value; one across a join is rebuilt from the powers.
    const auto momentary = windowInside (file.momentaryHistory, MeterEngine::momentarySubBlocks, endsAt);
    if (! std::isnan (momentary))
        count (momentaryBins, momentary, false);
    else if (subBlocks >= MeterEngine::momentarySubBlocks)
        count (momentaryBins, MeterEngine::powerToLufs (windowPower (MeterEngine::momentarySubBlocks)), false);

    const auto shortTerm = windowInside (file.shortTermHistory, MeterEngine::powerRingSize, endsAt);
    if (! std::isnan (shortTerm))
        count (shortTermBins, shortTerm, true);
    else if (subBlocks >= MeterEngine::powerRingSize)
        count (shortTermBins, MeterEngine::powerToLufs (windowPower (MeterEngine::powerRingSize)), true);
}

double AlbumMeasurement::windowInside (const juce::Array<float>& history, int span, double endsAt) noexcept
{
    // Entry k is the window ending k + 1 sub-blocks into the file. On the file's own grid that is
    // the value itself; between two entries, their powers mixed by where the window ends.
    constexpr double slack = 1e-6;
    const auto k = (int) std::ceil (endsAt - slack) - 1;
    const auto after = endsAt - (double) k;   // in (0, 1]
    if (after >= 1.0 - slack)
        return k >= span - 1 && k < history.size() ? (double) history[k] : none;
    if (k - 1 < span - 1 || k >= history.size())
        return none;
    return MeterEngine::powerToLufs ((1.0 - after) * MeterEngine::lufsToPower (history[k - 1]) + after * MeterEngine::lufsToPower (history[k]));
}

double AlbumMeasurement::windowPower (int n) const noexcept
{
    double sum = 0.0;
    for (int k = 1; k <= n; ++k)
        sum += ring[(size_t) ((ringNext - k + MeterEngine::powerRingSize) % MeterEngine::powerRingSize)];
    return sum / n;
}

void AlbumMeasurement::count (std::vector<uint32_t>& bins, double lufs, bool shortTerm)
{
    auto& highest = shortTerm ? album.maxShortTermLufs : album.maxMomentaryLufs;
    highest = std::max (highest, (float) lufs);

    const auto bin = MeterEngine::histogramBin (lufs);
    if (bin < 0)
        return;
    ++bins[(size_t) bin];
    if (shortTerm)
        ++shortTermValues;
}

MeasureResult AlbumMeasurement::result() const
{
    auto r = album;
    r.measured = album.filesMeasured > 0;
    if (! r.measured)
        r.errorText = album.files == 0 ? "No files." : "No file could be measured.";
    else if (album.filesMeasured < album.files)
        r.errorText = juce::String (album.files - album.filesMeasured) + " of " + juce::String (album.files)
                      + " files could not be measured.";

    r.sampleRate = commonRate > 0.0 ? commonRate : 0.0;
    if (commonRate <= 0.0)
        r.lengthInSamples = 0;

    r.integratedLufs = (float) MeterEngine::integratedFromHistogram (momentaryBins.data());
    const auto range = MeterEngine::rangeFromHistogram (shortTermBins.data(), shortTermValues);
    r.loudnessRangeLu = (float) range.rangeLu;
    r.rangeLowLufs = (float) range.lowLufs;
    r.rangeHighLufs = (float) range.highLufs;
    r.hasLoudnessRange = shortTermValues >= MeterEngine::rangeValuesNeeded;
    return r;
}
