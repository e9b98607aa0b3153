/*
 * Holds the one table of every figure a result can report, one Figure per key with a function that
 * reads it from a MeasureResult and a Delivery, and the three functions that turn a row and a
 * result into output. written gives the value as every output form sees it: it drops figures that
 * belong to the other kind of result or to an unmeasured one, rounds single-precision numbers to
 * float, and turns a number its rule rejects into none. inTable picks the rows that become table
 * columns by the Delivery's switches, and tableText builds a cell from the row's own cell function
 * when it has one, otherwise from written and the rule's text, with "-" for no value.
 */
#include "measure/FigureTable.h"

#include "engine/MeterRules.h"
#include "measure/MeasureOutput.h"
#include "measure/NumberText.h"

namespace measureoutput
{
    namespace
    {
        using R = Reading;
        using F = Figure;
        using Result = const MeasureResult&;
        using D = const Delivery&;
        namespace rules = figurerules;

        // Short names for the Of and Shown values, so each row of the table stays readable on its
        // line.
        constexpr auto both = F::Of::both, files = F::Of::files, albums = F::Of::albums;
        constexpr auto always = F::Shown::always;

        // An empty optional reads as none, so the gain figures show null or "-" whenever the
        // result gives them no value.
        Reading optional (std::optional<double> value) { return value ? R::of (*value) : R::none(); }
        // The three range figures only mean something when a range was computed; otherwise
        // whatever the record holds is replaced by none, so they agree with the hasLoudnessRange
        // flag.
        Reading range (Result r, double value) { return r.record.hasLoudnessRange ? R::of (value) : R::none(); }

        // Each measured channel's figure, as the meter's single-precision levels; "null" for a
        // channel whose level has no value, so every channel keeps its place in the list.
        template <typename Value>
        Reading perChannel (Result r, Value value)
        {
            // One item per measured channel, so a channel without a value still keeps its position
            // in the list.
            juce::StringArray items;
            // value is called twice per channel, once for the missing test and once for the text,
            // so it must give the same value both times.
            for (auto& c : r.channels.channels)
                items.add (meterrules::isMissing (value (c)) ? juce::String ("null") : numbertext::shortest ((float) value (c)));
            // Every item is already number text or "null", so the whole list is typed as numbers.
            return R::list (R::Type::numbers, items);
        }

        // Precise results show when the channels were measured precisely, or when the result
        // carries a precise peak anyway, as an album can: AlbumMeasurement::result copies
        // preciseTruePeakDbtp but no channel figures.
        bool hasPrecise (Result r) { return r.channels.precise || ! meterrules::isMissing (r.preciseTruePeakDbtp); }

        // The File cell of an album, which has no path of its own to show.
        juce::String albumName (Result r)
        {
            // " in " and the folder are added only for albums grouped by folder; the album of the
            // whole set has an empty folder and gets nothing.
            const auto of = r.folder.isNotEmpty() ? " in " + r.folder : juce::String();
            // Example: 10 files with 8 measured, in folder A, gives "(album in A: 8 of 10 files
            // measured)".
            if (r.filesMeasured < r.files)
                return "(album" + of + ": " + juce::String (r.filesMeasured) + " of " + juce::String (r.files) + " files measured)";
            // With every file measured the count comes first and the folder after it: "(album of 1
            // file)" or "(album of 12 files in A)".
            return "(album of " + juce::String (r.files) + (r.files == 1 ? " file" : " files") + of + ")";
        }
    }

    // Each row, as Figure lists its members: the key; what it is written as; its rule; whether it is
    // single precision; whose figure it is; whether a result that was not measured has it too; the
    // table's heading and width, and when the table shows it; how it is read; the table's own text
    // where the rule's is not enough; and what it is. Rows with a heading are the table's columns,
    // in this order.
    const std::vector<Figure>& figureTable()
    {
        using Channel = ChannelFigures::Channel;
        // Built once, on the first call, and kept until the program ends. The order of the rows
        // with a heading is the order of the table's columns; the name row has no reader, so
        // written always gives none for it and it appears only through its cell function.
        static const std::vector<Figure> all {
            { "kind", R::Type::text, nullptr, false, both, true, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.kind == MeasureResult::Kind::album ? "album" : "file"); }, nullptr,
              "\"file\" for one file, \"album\" for a set of files measured as one programme" },
            { "path", R::Type::text, nullptr, false, files, true, nullptr, 0, always, [] (Result r, D) { return R::of (r.record.path); }, nullptr,
              "the file as it was given" },
            { "fileName", R::Type::text, nullptr, false, files, true, nullptr, 0, always, [] (Result r, D) { return R::of (r.record.fileName); }, nullptr,
              "the file's name without its folder" },
            { "folder", R::Type::text, nullptr, false, albums, true, nullptr, 0, always,
              [] (Result r, D) { return r.folder.isEmpty() ? R::none() : R::of (r.folder); }, nullptr,
              "with --album-by folder: the folder whose files the album is; null for the album of the whole set" },
            { "measured", R::Type::flag, nullptr, false, both, true, nullptr, 0, always, [] (Result r, D) { return R::flag (r.record.measured); }, nullptr,
              "the file was read to its end (an album: at least one of its files was)" },
            { "errorText", R::Type::text, nullptr, false, both, true, nullptr, 0, always, [] (Result r, D) { return R::of (r.record.errorText); }, nullptr,
              "why it could not be measured; empty when it was" },

            { "integratedLufs", R::Type::number, &rules::loudness, true, both, false, "Integrated", 11, always,
              [] (Result r, D) { return R::of (r.record.integratedLufs); }, nullptr,
              "gated integrated loudness (ITU-R BS.1770); null for silence and for audio shorter than 0.4 s" },
            { "loudnessRangeLu", R::Type::number, &rules::loudnessUnits, true, both, false, "LRA", 6, always,
              [] (Result r, D) { return range (r, r.record.loudnessRangeLu); }, nullptr,
              "loudness range (EBU Tech 3342); null when there is too little audio to give one" },
            { "hasLoudnessRange", R::Type::flag, nullptr, false, both, false, nullptr, 0, always,
              [] (Result r, D) { return R::flag (r.record.hasLoudnessRange); }, nullptr,
              "the loudness range and its bounds have a value" },
            { "rangeLowLufs", R::Type::number, &rules::loudness, true, both, false, nullptr, 0, always,
              [] (Result r, D) { return range (r, r.record.rangeLowLufs); }, nullptr, "the lower bound of the loudness range" },
            { "rangeHighLufs", R::Type::number, &rules::loudness, true, both, false, nullptr, 0, always,
              [] (Result r, D) { return range (r, r.record.rangeHighLufs); }, nullptr, "the upper bound of the loudness range" },
            { "truePeakDbtp", R::Type::number, &rules::truePeak, true, both, false, "TruePeak", 9, always,
              [] (Result r, D) { return R::of (r.truePeakDbtp()); }, nullptr,
              "the largest true peak (4x oversampled) of every measured channel" },
            { "truePeakLeftDbtp", R::Type::number, &rules::truePeak, true, both, false, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.record.truePeakLeftDbtp); }, nullptr, "true peak of the first channel" },
            { "truePeakRightDbtp", R::Type::number, &rules::truePeak, true, both, false, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.record.truePeakRightDbtp); }, nullptr,
              "true peak of the second channel (the first again for one channel)" },
            { "preciseTruePeakDbtp", R::Type::number, &rules::truePeak, true, both, false, "PreciseTP", 10, F::Shown::withPrecise,
              [] (Result r, D) { return hasPrecise (r) ? R::of (r.preciseTruePeakDbtp) : R::none(); }, nullptr,
              "with --true-peak precise: the precise true peak of every measured channel" },
            { "channelLayout", R::Type::text, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.channels.layoutSource); }, nullptr,
              "where the channels' positions came from: file, format order, common order, unknown" },
            { "dualMono", R::Type::flag, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return R::flag (r.channels.dualMono); }, nullptr,
              "a one-channel file measured as two identical channels (--dual-mono)" },
            { "channelNames", R::Type::names, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) {
                  // The names are taken in the channels' own order; unlike perChannel there is no
                  // missing value to stand in for.
                  juce::StringArray names;
                  for (auto& c : r.channels.channels)
                      names.add (c.name);
                  // Typed as names, not numbers, so every item is written as text.
                  return R::list (R::Type::names, names);
              }, nullptr, "each measured channel's name, in the file's order" },
            { "channelWeights", R::Type::numbers, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return perChannel (r, [] (const Channel& c) { return c.weight; }); }, nullptr,
              "each channel's weight in the loudness" },
            { "channelSamplePeaksDbfs", R::Type::numbers, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return perChannel (r, [] (const Channel& c) { return c.samplePeakDbfs; }); }, nullptr,
              "each channel's sample peak (dBFS)" },
            { "channelTruePeaksDbtp", R::Type::numbers, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return perChannel (r, [] (const Channel& c) { return c.truePeakDbtp; }); }, nullptr,
              "each channel's true peak (dBTP)" },
            { "channelPreciseTruePeaksDbtp", R::Type::numbers, nullptr, false, files, false, nullptr, 0, always,
              [] (Result r, D) {
                  // Without a precise measurement the whole list is none, rather than a list of
                  // nulls as long as the channels.
                  return r.channels.precise ? perChannel (r, [] (const Channel& c) { return c.preciseTruePeakDbtp; }) : R::none();
              }, nullptr, "with --true-peak precise: each channel's precise true peak (dBTP)" },
            { "samplePeakMaxDbfs", R::Type::number, &rules::samplePeak, true, both, false, "Peak", 7, always,
              [] (Result r, D) { return R::of (r.record.samplePeakMaxDbfs); }, nullptr, "the largest sample peak" },
            { "truePeakOverCount", R::Type::number, &rules::count, false, both, false, "Overs", 6, always,
              [] (Result r, D) { return R::of (r.truePeakOverCount); }, nullptr,
              "how many times the true peak went above the ceiling" },
            { "maxMomentaryLufs", R::Type::number, &rules::loudness, true, both, false, "MaxM", 7, always,
              [] (Result r, D) { return R::of (r.maxMomentaryLufs); }, nullptr, "the highest momentary (400 ms) loudness" },
            { "maxShortTermLufs", R::Type::number, &rules::loudness, true, both, false, "MaxS", 7, always,
              [] (Result r, D) { return R::of (r.maxShortTermLufs); }, nullptr, "the highest short-term (3 s) loudness" },
            { "peakToLoudnessLu", R::Type::number, &rules::loudnessUnits, true, both, false, "PLR", 6, always,
              [] (Result r, D) { return optional (r.peakToLoudnessLu()); }, nullptr,
              "true peak minus integrated loudness" },
            { "monoLossLu", R::Type::number, &rules::loudnessUnits, true, files, false, "MonoLoss", 9, always,
              [] (Result r, D) { return R::of (r.record.monoLossLu); }, nullptr, "the loudness lost when the first two channels are summed to mono" },
            { "durationSeconds", R::Type::number, &rules::length, false, both, false, "Length", 8, always,
              [] (Result r, D) { return R::of (r.record.durationSeconds); }, nullptr, "the length in seconds" },
            { "sampleRate", R::Type::number, &rules::sampleRate, false, both, false, "Rate", 11, always,
              [] (Result r, D) { return r.record.sampleRate > 0.0 ? R::of (r.record.sampleRate) : R::none(); },
              [] (Result r, D) {
                  // The Rate cell adds " mono" for a one-channel result; a rate of 0, which an
                  // album has when its files' rates differ, shows "-".
                  return r.record.sampleRate > 0.0 ? juce::String (r.record.sampleRate, 0) + (r.record.isMono ? " mono" : "") : juce::String ("-");
              }, "samples per second (an album's: null when its files differ)" },
            { "channelsMeasured", R::Type::number, &rules::count, false, both, false, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.record.channelsMeasured); }, nullptr, "how many channels were measured" },
            { "isMono", R::Type::flag, nullptr, false, both, false, nullptr, 0, always, [] (Result r, D) { return R::flag (r.record.isMono); }, nullptr,
              "the file has one channel" },
            { "lengthInSamples", R::Type::number, &rules::count, false, both, false, nullptr, 0, always,
              [] (Result r, D) { return r.record.sampleRate > 0.0 ? R::of ((double) r.record.lengthInSamples) : R::none(); }, nullptr,
              "the length in samples (an album's: null when its files' rates differ)" },
            { "negativeCorrelationSeconds", R::Type::number, &rules::seconds, false, both, false, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.record.negativeCorrelationSeconds); }, nullptr,
              "time the first two channels spent out of phase (negative correlation)" },
            { "sideToMidRatio", R::Type::number, &rules::ratio, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.record.sideToMidRatio); }, nullptr, "side energy against mid energy" },
            { "imageDensityMax", R::Type::number, &rules::count, false, files, false, nullptr, 0, always,
              [] (Result r, D) { return R::of ((double) r.record.imageDensityMax); }, nullptr,
              "the largest cell count of the stereo-image picture" },
            { "files", R::Type::number, &rules::count, false, albums, true, nullptr, 0, always, [] (Result r, D) { return R::of (r.files); }, nullptr,
              "how many files the album is" },
            { "filesMeasured", R::Type::number, &rules::count, false, albums, true, nullptr, 0, always,
              [] (Result r, D) { return R::of (r.filesMeasured); }, nullptr, "how many of them were measured" },
            { "gainToTargetDb", R::Type::number, &rules::gain, false, both, false, "Gain", 7, F::Shown::withVerdict,
              [] (Result r, D d) { return optional (r.gainToTarget (d.target)); }, nullptr,
              "the gain that brings the integrated loudness to the target" },
            { "truePeakAfterGainDbtp", R::Type::number, &rules::truePeak, false, both, false, nullptr, 0, always,
              [] (Result r, D d) { return optional (r.truePeakAfterGain (d.target)); }, nullptr,
              "the true peak after that gain (the precise one when it was measured)" },
            { "gainLimitDb", R::Type::number, &rules::gain, false, both, false, nullptr, 0, always,
              [] (Result r, D d) { return optional (r.gainLimit (d.threshold)); }, nullptr,
              "the largest gain that keeps the true peak at or under the ceiling" },
            { "target", R::Type::number, &rules::loudness, false, both, true, nullptr, 0, always, [] (Result, D d) { return R::of (d.target); }, nullptr,
              "the loudness target of the verdict (LUFS)" },
            { "threshold", R::Type::number, &rules::truePeak, false, both, true, nullptr, 0, always,
              [] (Result, D d) { return R::of (d.threshold); }, nullptr, "the true-peak ceiling of the verdict and the overs (dBTP)" },
            { "verdict", R::Type::text, nullptr, false, both, true, "Verdict", 8, F::Shown::withVerdict,
              [] (Result r, D d) { return R::of (verdict (r, d)); }, nullptr,
              "PASS or CHECK by the delivery check; FAILED when it could not be measured" },
            { "name", R::Type::none, nullptr, false, both, true, "File", 0, always, nullptr,
              [] (Result r, D) { return r.kind == MeasureResult::Kind::album ? albumName (r) : r.record.path; } },
        };
        // Returned by reference; the static outlives every caller, so the reference stays valid.
        return all;
    }

    // The value of one row for one result, the same for every output form, so the JSON, the CSV
    // and the table cannot disagree.
    Reading written (const Figure& f, const MeasureResult& r, const Delivery& d)
    {
        // A result is either an album or a file; rows marked files or albums apply to one kind
        // only.
        const bool album = r.kind == MeasureResult::Kind::album;
        // No value when the row has no reader, belongs to the other kind of result, or the result
        // was not measured and the row is not one marked to be written even then (kind, path,
        // errorText, target and the like).
        if (f.read == nullptr || (f.of == Figure::Of::files && album) || (f.of == Figure::Of::albums && ! album)
            || (! r.record.measured && ! f.evenUnmeasured))
            return Reading::none();
        // The reader gets the Delivery too, since the gain and verdict figures depend on its
        // target and threshold.
        auto reading = f.read (r, d);
        // Rounding through float gives the value the meter itself holds: for example 1.0 / 3
        // becomes 0.3333333432674408, and every form then writes that same number.
        if (reading.type == Reading::Type::number && f.single)
            reading.number = (double) (float) reading.number;   // the meter's own precision, for every form alike
        // When figurerules::valueOf does not accept the number under the row's rule, the figure is
        // none rather than the number.
        if (reading.type == Reading::Type::number && f.rule != nullptr && ! figurerules::valueOf (*f.rule, reading.number))
            return Reading::none();
        return reading;
    }

    // Only rows with a heading can be columns; those shown withVerdict or withPrecise also need
    // the Delivery's matching switch, and every other row with a heading is always shown.
    bool inTable (const Figure& f, const Delivery& d)
    {
        return f.heading != nullptr
               && (f.shown == Figure::Shown::always || (f.shown == Figure::Shown::withVerdict && d.verdictInTable)
                   || (f.shown == Figure::Shown::withPrecise && d.preciseInTable));
    }

    // The text of one table cell, for a row that inTable has let into the table.
    juce::String tableText (const Figure& f, const MeasureResult& r, const Delivery& d)
    {
        // A row's own cell function comes first, and it runs even for an unmeasured result, since
        // written's checks are not applied to it.
        if (f.cell != nullptr)
            return f.cell (r, d);
        const auto reading = written (f, r, d);
        // Numbers are formatted by their rule, passing "-" as the text for a value the rule does
        // not show.
        if (reading.type == Reading::Type::number && f.rule != nullptr)
            return figurerules::text (*f.rule, reading.number, "-");
        // Any other reading shows its own text, and a reading with no value shows "-", the same as
        // an empty number cell.
        return reading.type == Reading::Type::none ? juce::String ("-") : reading.text;
    }
}
