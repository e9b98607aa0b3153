#include "measure/MeasureOutput.h"

#include "engine/MeterRules.h"
#include "measure/NumberText.h"

#include <algorithm>
#include <utility>

namespace measureoutput
{
    namespace
    {
        // One named value in the form JSON and CSV share.
        struct Field
        {
            enum class Type { absent, number, text, flag, numbers, names };   // the last two: one per channel, space-separated

            const char* name;
            Type type = Type::absent;
            juce::String value;

            static Field number (const char* n, const juce::String& text)
            {
                return { n, text.isEmpty() ? Type::absent : Type::number, text };
            }
            static Field text (const char* n, const juce::String& t) { return { n, Type::text, t }; }
            static Field flag (const char* n, bool b) { return { n, Type::flag, b ? "true" : "false" }; }
            static Field absent (const char* n) { return { n, Type::absent, {} }; }
            static Field list (const char* n, Type t, const juce::StringArray& items) { return { n, t, items.joinIntoString (" ") }; }
        };

        template <typename Number>
        Field number (const char* name, Number value)
        {
            if constexpr (std::is_floating_point_v<Number>)
                return Field::number (name, numbertext::shortest (value));
            else
                return Field::number (name, juce::String (value));
        }

        // Each measured channel's figure, as the meter's single-precision levels.
        template <typename Value>
        Field perChannel (const MeasureResult& r, const char* name, Value value)
        {
            constexpr bool names = std::is_same_v<decltype (value (std::declval<const ChannelFigures::Channel&>())), juce::String>;
            juce::StringArray items;
            for (auto& c : r.channels.channels)
            {
                if constexpr (names)
                    items.add (value (c));
                else
                    items.add (numbertext::shortest ((float) value (c)));
            }
            if (r.kind == MeasureResult::Kind::album)
                return Field::absent (name);
            return Field::list (name, names ? Field::Type::names : Field::Type::numbers, items);
        }

        // What --channels, --dual-mono and --true-peak add.
        std::vector<Field> channelFields (const MeasureResult& r)
        {
            using Channel = ChannelFigures::Channel;
            const bool album = r.kind == MeasureResult::Kind::album;
            const bool precise = r.channels.precise || ! meterrules::isMissing (r.preciseTruePeakDbtp);
            return {
                precise ? number ("preciseTruePeakDbtp", r.preciseTruePeakDbtp) : Field::absent ("preciseTruePeakDbtp"),
                album ? Field::absent ("channelLayout") : Field::text ("channelLayout", r.channels.layoutSource),
                album ? Field::absent ("dualMono") : Field::flag ("dualMono", r.channels.dualMono),
                perChannel (r, "channelNames", [] (const Channel& c) { return c.name; }),
                perChannel (r, "channelWeights", [] (const Channel& c) { return c.weight; }),
                perChannel (r, "channelSamplePeaksDbfs", [] (const Channel& c) { return c.samplePeakDbfs; }),
                perChannel (r, "channelTruePeaksDbtp", [] (const Channel& c) { return c.truePeakDbtp; }),
                r.channels.precise ? perChannel (r, "channelPreciseTruePeaksDbtp", [] (const Channel& c) { return c.preciseTruePeakDbtp; })
                                   : Field::absent ("channelPreciseTruePeaksDbtp"),
            };
        }

        std::vector<Field> fields (const MeasureResult& r, const Delivery& d)
        {
            const bool album = r.kind == MeasureResult::Kind::album;
            const bool rateKnown = ! album || r.sampleRate > 0.0;
            const auto plr = r.peakToLoudnessLu();
            auto fileOnly = [album] (Field f) { return album ? Field::absent (f.name) : f; };
            auto albumOnly = [album] (Field f) { return album ? f : Field::absent (f.name); };

            std::vector<Field> all {
                Field::text ("kind", album ? "album" : "file"),
                fileOnly (Field::text ("path", r.path)),
                fileOnly (Field::text ("fileName", r.fileName)),
                Field::flag ("measured", r.measured),
                Field::text ("errorText", r.errorText),
                rateKnown ? number ("sampleRate", r.sampleRate) : Field::absent ("sampleRate"),
                number ("channelsMeasured", r.channelsMeasured),
                Field::flag ("isMono", r.isMono),
                rateKnown ? number ("lengthInSamples", r.lengthInSamples) : Field::absent ("lengthInSamples"),
                number ("durationSeconds", r.durationSeconds),
                number ("integratedLufs", r.integratedLufs),
                number ("loudnessRangeLu", r.loudnessRangeLu),
                Field::flag ("hasLoudnessRange", r.hasLoudnessRange),
                number ("rangeLowLufs", r.rangeLowLufs),
                number ("rangeHighLufs", r.rangeHighLufs),
                number ("truePeakDbtp", r.truePeakDbtp()),
                number ("truePeakLeftDbtp", r.truePeakLeftDbtp),
                number ("truePeakRightDbtp", r.truePeakRightDbtp),
                number ("samplePeakMaxDbfs", r.samplePeakMaxDbfs),
                number ("maxMomentaryLufs", r.maxMomentaryLufs),
                number ("maxShortTermLufs", r.maxShortTermLufs),
                plr ? number ("peakToLoudnessLu", *plr) : Field::absent ("peakToLoudnessLu"),
                number ("truePeakOverCount", r.truePeakOverCount),
                fileOnly (number ("monoLossLu", r.monoLossLu)),
                number ("negativeCorrelationSeconds", r.negativeCorrelationSeconds),
                fileOnly (number ("sideToMidRatio", r.sideToMidRatio)),
                fileOnly (number ("imageDensityMax", (juce::int64) r.imageDensityMax)),
                albumOnly (number ("files", r.files)),
                albumOnly (number ("filesMeasured", r.filesMeasured)),
                number ("target", d.target),
                number ("threshold", d.threshold),
                Field::text ("verdict", verdict (r, d)),
            };

            // The channel and true-peak options' fields follow the standard peaks.
            const auto added = channelFields (r);
            const auto at = std::find_if (all.begin(), all.end(), [] (const Field& f) { return juce::String (f.name) == "samplePeakMaxDbfs"; });
            all.insert (at, added.begin(), added.end());
            return all;
        }

        juce::String floats (const juce::Array<float>& values)
        {
            juce::String out;
            out.preallocateBytes ((size_t) values.size() * 11 + 2);
            out << "[";
            for (int i = 0; i < values.size(); ++i)
            {
                const auto text = numbertext::shortest (values[i]);
                out << (i > 0 ? "," : "") << (text.isEmpty() ? juce::String ("null") : text);
            }
            return out << "]";
        }

        juce::String levelCell (float level) { return meterrules::levelText (level, "-"); }

        juce::String albumName (const MeasureResult& r)
        {
            if (r.filesMeasured < r.files)
                return "(album: " + juce::String (r.filesMeasured) + " of " + juce::String (r.files) + " files measured)";
            return "(album of " + juce::String (r.files) + (r.files == 1 ? " file)" : " files)");
        }

        juce::String nameOf (const MeasureResult& r)
        {
            return r.kind == MeasureResult::Kind::album ? albumName (r) : r.path;
        }
    }

    juce::String verdict (const MeasureResult& r, const Delivery& d)
    {
        if (! r.measured)
            return "FAILED";
        return meterrules::deliveryWord (meterrules::passesDelivery (r.integratedLufs, r.deliveryTruePeakDbtp(), d.target, d.threshold));
    }

    std::vector<Column> tableColumns (bool withVerdict, bool withPrecise)
    {
        std::vector<Column> columns { { "Integrated", 11 }, { "LRA", 6 },  { "TruePeak", 9 }, { "Peak", 7 },
                                      { "Overs", 6 },       { "MaxM", 7 }, { "MaxS", 7 },      { "PLR", 6 },
                                      { "MonoLoss", 9 },    { "Length", 8 }, { "Rate", 11 } };
        if (withPrecise)
            columns.insert (columns.begin() + 3, { "PreciseTP", 10 });
        if (withVerdict)
            columns.push_back ({ "Verdict", 8 });
        columns.push_back ({ "File", 0 });
        return columns;
    }

    std::vector<juce::String> tableCells (const MeasureResult& r, const Delivery& d)
    {
        const bool album = r.kind == MeasureResult::Kind::album;
        const auto plr = r.peakToLoudnessLu();
        std::vector<juce::String> cells {
            levelCell (r.integratedLufs),
            r.hasLoudnessRange ? meterrules::oneDecimal (r.loudnessRangeLu) : juce::String ("-"),
            levelCell (r.truePeakDbtp()),
            levelCell (r.samplePeakMaxDbfs),
            juce::String (r.truePeakOverCount),
            levelCell (r.maxMomentaryLufs),
            levelCell (r.maxShortTermLufs),
            plr ? meterrules::oneDecimal (*plr) : juce::String ("-"),
            album ? juce::String ("-") : meterrules::oneDecimal (r.monoLossLu),
            meterrules::minutesSeconds (r.durationSeconds),
            r.sampleRate > 0.0 ? juce::String (r.sampleRate, 0) + (r.isMono ? " mono" : "") : juce::String ("-"),
        };
        if (d.preciseInTable)
            cells.insert (cells.begin() + 3, levelCell (r.preciseTruePeakDbtp));
        if (d.verdictInTable)
            cells.push_back (verdict (r, d));
        cells.push_back (nameOf (r));
        return cells;
    }

    juce::String tableHeader (const Delivery& d)
    {
        juce::String out;
        for (auto& c : tableColumns (d.verdictInTable, d.preciseInTable))
            out << (c.width > 0 ? juce::String (c.title).paddedLeft (' ', c.width) : "  " + juce::String (c.title));
        return out;
    }

    juce::String tableRow (const MeasureResult& r, const Delivery& d)
    {
        if (! r.measured)
            return juce::String ("FAILED").paddedLeft (' ', tableColumns (false).front().width) + "  "
                   + nameOf (r) + ": " + r.errorText;

        const auto columns = tableColumns (d.verdictInTable, d.preciseInTable);
        const auto cells = tableCells (r, d);
        juce::String out;
        for (size_t i = 0; i < cells.size(); ++i)
            out << (columns[i].width > 0 ? cells[i].paddedLeft (' ', columns[i].width) : "  " + cells[i]);
        if (r.errorText.isNotEmpty())
            out << ": " << r.errorText;   // an album some of whose files could not be measured
        return out;
    }

    juce::String jsonObject (const MeasureResult& r, const Delivery& d)
    {
        juce::String out ("{");
        bool first = true;
        for (auto& f : fields (r, d))
        {
            out << (first ? "\"" : ",\"") << f.name << "\":";
            first = false;
            switch (f.type)
            {
                case Field::Type::absent: out << "null"; break;
                case Field::Type::text:   out << jsonQuoted (f.value); break;
                case Field::Type::number:
                case Field::Type::flag:   out << f.value; break;
                case Field::Type::numbers:
                case Field::Type::names:
                {
                    auto items = juce::StringArray::fromTokens (f.value, " ", {});
                    if (f.type == Field::Type::names)
                        for (auto& item : items)
                            item = jsonQuoted (item);
                    out << "[" << items.joinIntoString (",") << "]";
                    break;
                }
            }
        }

        if (r.hasHistories)
        {
            out << ",\"momentaryHistory\":" << floats (r.momentaryHistory)
                << ",\"shortTermHistory\":" << floats (r.shortTermHistory)
                << ",\"correlationHistory\":" << floats (r.correlationHistory)
                << ",\"samplePeakLeftHistory\":" << floats (r.samplePeakLeftHistory)
                << ",\"samplePeakRightHistory\":" << floats (r.samplePeakRightHistory)
                << ",\"truePeakLeftHistory\":" << floats (r.truePeakLeftHistory)
                << ",\"truePeakRightHistory\":" << floats (r.truePeakRightHistory)
                << ",\"truePeakOvers\":[";
            for (int i = 0; i < r.truePeakOvers.size(); ++i)
                out << (i > 0 ? ",[" : "[") << numbertext::shortest (r.truePeakOvers[i].first) << ","
                    << numbertext::shortest ((float) r.truePeakOvers[i].second) << "]";
            out << "]";
        }
        return out << "}";
    }

    juce::String csvHeader()
    {
        juce::StringArray names;
        for (auto& f : fields (MeasureResult(), { 0.0, 0.0 }))
            names.add (f.name);
        return names.joinIntoString (",");
    }

    juce::String csvRow (const MeasureResult& r, const Delivery& d)
    {
        juce::StringArray cells;
        for (auto& f : fields (r, d))
            cells.add (f.type == Field::Type::text || f.type == Field::Type::names ? csvQuoted (f.value) : f.value);
        return cells.joinIntoString (",");
    }

    juce::String jsonQuoted (const juce::String& text)
    {
        juce::String out ("\"");
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            switch (c)
            {
                case '"':  out << "\\\""; break;
                case '\\': out << "\\\\"; break;
                case '\n': out << "\\n"; break;
                case '\r': out << "\\r"; break;
                case '\t': out << "\\t"; break;
                default:
                    if (c < 0x20)
                        out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                    else
                        out << juce::String::charToString (c);
            }
        }
        return out << "\"";
    }

    juce::String csvQuoted (const juce::String& text)
    {
        if (! text.containsAnyOf (",\"\r\n") && text == text.trim())
            return text;
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }
}
