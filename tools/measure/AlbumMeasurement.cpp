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
    if (! file.record.measured)
        return;
    ++album.filesMeasured;

    commonRate = commonRate < 0.0 || commonRate == file.record.sampleRate ? file.record.sampleRate : 0.0;
    album.record.durationSeconds += file.record.durationSeconds;
    album.record.lengthInSamples += file.record.lengthInSamples;
    album.record.channelsMeasured = std::max (album.record.channelsMeasured, file.record.channelsMeasured);
    album.record.isMono = album.filesMeasured == 1 ? file.record.isMono : album.record.isMono && file.record.isMono;
    album.record.truePeakLeftDbtp = std::max (album.record.truePeakLeftDbtp, file.record.truePeakLeftDbtp);
    album.record.truePeakRightDbtp = std::max (album.record.truePeakRightDbtp, file.record.truePeakRightDbtp);
    album.surroundTruePeakDbtp = std::max (album.surroundTruePeakDbtp, file.surroundTruePeakDbtp);
    album.preciseTruePeakDbtp = std::max (album.preciseTruePeakDbtp, file.preciseTruePeakDbtp);
    album.record.samplePeakMaxDbfs = std::max (album.record.samplePeakMaxDbfs, file.record.samplePeakMaxDbfs);
    album.truePeakOverCount += file.truePeakOverCount;
    // Summed in whole blocks, as each file counted them, so the album's seconds print as cleanly.
    negativeCorrelationBlocks += std::llround (file.record.negativeCorrelationSeconds * 10.0);
    album.record.negativeCorrelationSeconds = (double) negativeCorrelationBlocks / 10.0;

    // The whole 100 ms sub-blocks of the file, and the part of one it ends with (whose history
    // entries only repeat the last ones).
    const auto blockLength = meterrules::blockLength (file.record.sampleRate);
    const auto& momentary = file.record.momentaryHistory;
    const auto whole = meterrules::wholeBlocks (file.record.lengthInSamples, file.record.sampleRate);
    fileBlocks = (int) std::min<juce::int64> ({ whole, (juce::int64) momentary.size(),
                                                (juce::int64) file.record.shortTermHistory.size() });
    const auto rest = fileBlocks == whole
                          ? (double) (file.record.lengthInSamples % blockLength) / (double) blockLength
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
    const auto momentary = windowInside (file.record.momentaryHistory, MeterEngine::momentarySubBlocks, endsAt);
    if (! std::isnan (momentary))
        count (momentaryBins, momentary, false);
    else if (subBlocks >= MeterEngine::momentarySubBlocks)
        count (momentaryBins, MeterEngine::powerToLufs (windowPower (MeterEngine::momentarySubBlocks)), false);

    const auto shortTerm = windowInside (file.record.shortTermHistory, MeterEngine::powerRingSize, endsAt);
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
    // The sums and the largest values so far, and what the histograms give.
    MeasureResult r;
    r.kind = MeasureResult::Kind::album;
    r.files = album.files;
    r.filesMeasured = album.filesMeasured;
    r.surroundTruePeakDbtp = album.surroundTruePeakDbtp;
    r.preciseTruePeakDbtp = album.preciseTruePeakDbtp;
    r.truePeakOverCount = album.truePeakOverCount;
    r.maxMomentaryLufs = album.maxMomentaryLufs;
    r.maxShortTermLufs = album.maxShortTermLufs;
    const auto& totals = album.record;
    r.record.durationSeconds = totals.durationSeconds;
    r.record.lengthInSamples = totals.lengthInSamples;
    r.record.channelsMeasured = totals.channelsMeasured;
    r.record.isMono = totals.isMono;
    r.record.truePeakLeftDbtp = totals.truePeakLeftDbtp;
    r.record.truePeakRightDbtp = totals.truePeakRightDbtp;
    r.record.samplePeakMaxDbfs = totals.samplePeakMaxDbfs;
    r.record.negativeCorrelationSeconds = totals.negativeCorrelationSeconds;

    r.record.measured = album.filesMeasured > 0;
    if (! r.record.measured)
        r.record.errorText = album.files == 0 ? "No files." : "No file could be measured.";
    else if (album.filesMeasured < album.files)
        r.record.errorText = juce::String (album.files - album.filesMeasured) + " of " + juce::String (album.files)
                      + " files could not be measured.";

    r.record.sampleRate = commonRate > 0.0 ? commonRate : 0.0;
    if (commonRate <= 0.0)
        r.record.lengthInSamples = 0;

    r.record.integratedLufs = (float) MeterEngine::integratedFromHistogram (momentaryBins.data());
    const auto range = MeterEngine::rangeFromHistogram (shortTermBins.data(), shortTermValues);
    r.record.loudnessRangeLu = (float) range.rangeLu;
    r.record.rangeLowLufs = (float) range.lowLufs;
    r.record.rangeHighLufs = (float) range.highLufs;
    r.record.hasLoudnessRange = shortTermValues >= MeterEngine::rangeValuesNeeded;
    return r;
}
