/*
 * Writes one MeasureResult as a table row, a JSON object or a CSV line, walking the figure table
 * in order for each. The table's header and rows both take their columns from tableColumns, so
 * titles and cells share widths. JSON, CSV and the CSV header all go through forEachWritten, which
 * visits only figures that have a read function, so each CSV line's fields fall in the header's
 * order and JSON carries the same keys. A result that kept its histories gets them, and then its
 * over log, after its figures in JSON only.
 */
#include "measure/MeasureOutput.h"

#include "engine/MeterRules.h"
#include "measure/NumberText.h"


namespace measureoutput
{
    namespace
    {
        juce::String floats (const juce::Array<float>& values)
        {
            juce::String out;
            // A guess of eleven characters per value with its comma, plus the two brackets. The
            // string still grows if the values need more.
            out.preallocateBytes ((size_t) values.size() * 11 + 2);
            out << "[";
            for (int i = 0; i < values.size(); ++i)
            {
                // A block without a level (the record's -200) has no value, as a figure has none.
                const auto text = meterrules::isMissing (values[i]) ? juce::String() : numbertext::shortest (values[i]);
                // A non-finite value also comes back from shortest as empty text, so it is written
                // as null too.
                out << (i > 0 ? "," : "") << (text.isEmpty() ? juce::String ("null") : text);
            }
            return out << "]";
        }

        // A number as scripts read it: a figure the meter computed in single precision as a float.
        juce::String numberText (const Figure& f, double value)
        {
            // Narrowing first gives the float's shortest text: a level held as a double widened
            // from -20.642342f is written "-20.642342", not with seventeen digits.
            return f.single ? numbertext::shortest ((float) value) : numbertext::shortest (value);
        }

        // The figures written for programs, in the table's order; the table's file column is not one.
        template <typename Visit>
        void forEachWritten (const MeasureResult& r, const Delivery& d, Visit visit)
        {
            // Figures without a read function are table-only and are passed over here.
            for (auto& f : figureTable())
                if (f.read != nullptr)
                    visit (f, written (f, r, d));
        }
    }

    const std::vector<History>& histories()
    {
        // Built once on the first call. This order is the order the histories take in JSON and in
        // the schema.
        static const std::vector<History> all {
            { "momentaryHistory", &FileMeasurement::momentaryHistory, "LUFS", "momentary loudness" },
            { "shortTermHistory", &FileMeasurement::shortTermHistory, "LUFS", "short-term loudness" },
            { "correlationHistory", &FileMeasurement::correlationHistory, "", "phase correlation of the first two channels, -1 to 1" },
            { "samplePeakLeftHistory", &FileMeasurement::samplePeakLeftHistory, "dBFS", "sample peak of the first channel" },
            { "samplePeakRightHistory", &FileMeasurement::samplePeakRightHistory, "dBFS", "sample peak of the second channel" },
            { "truePeakLeftHistory", &FileMeasurement::truePeakLeftHistory, "dBTP", "the largest true peak so far, first channel" },
            { "truePeakRightHistory", &FileMeasurement::truePeakRightHistory, "dBTP", "the largest true peak so far, second channel" },
        };
        return all;
    }

    juce::String verdict (const MeasureResult& r, const Delivery& d)
    {
        // An unmeasured result is FAILED before any figure is looked at. Otherwise the check goes
        // by deliveryTruePeakDbtp, so a precise true peak wins when one was measured.
        if (! r.record.measured)
            return "FAILED";
        return meterrules::deliveryWord (meterrules::passesDelivery (r.record.integratedLufs, r.deliveryTruePeakDbtp(), d.target, d.threshold));
    }

    std::vector<Column> tableColumns (bool withVerdict, bool withPrecise)
    {
        std::vector<Column> columns;
        // Target and threshold are zero here, as only which columns show is asked. The two flags
        // pick the optional verdict and precise columns.
        const Delivery shown { 0.0, 0.0, withVerdict, withPrecise };
        for (auto& f : figureTable())
            if (inTable (f, shown))
                columns.push_back ({ f.heading, f.width });
        return columns;
    }

    std::vector<juce::String> tableCells (const MeasureResult& r, const Delivery& d)
    {
        std::vector<juce::String> cells;
        for (auto& f : figureTable())
            if (inTable (f, d))
                cells.push_back (tableText (f, r, d));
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
        const auto cells = tableCells (r, d);
        // The usual cells are skipped: FAILED fills the first column's width, then the last cell
        // follows, then the error text.
        if (! r.record.measured)
            return juce::String ("FAILED").paddedLeft (' ', tableColumns (false).front().width) + "  "
                   + cells.back() + ": " + r.record.errorText;

        const auto columns = tableColumns (d.verdictInTable, d.preciseInTable);
        juce::String out;
        // Cell i is meant for column i: both lists come from the figure table in its order,
        // filtered by inTable with the same two flags.
        for (size_t i = 0; i < cells.size(); ++i)
            out << (columns[i].width > 0 ? cells[i].paddedLeft (' ', columns[i].width) : "  " + cells[i]);
        if (r.record.errorText.isNotEmpty())
            out << ": " << r.record.errorText;   // an album some of whose files could not be measured
        return out;
    }

    juce::String jsonObject (const MeasureResult& r, const Delivery& d)
    {
        juce::String out ("{");
        bool first = true;
        // The first key has no comma before it; every later one is preceded by one.
        forEachWritten (r, d, [&] (const Figure& f, const Reading& value) {
            out << (first ? "\"" : ",\"") << f.key << "\":";
            first = false;
            switch (value.type)
            {
                case Reading::Type::none:   out << "null"; break;
                case Reading::Type::text:   out << jsonQuoted (value.text); break;
                // A flag's text goes in unquoted, as a JSON literal.
                case Reading::Type::flag:   out << value.text; break;
                case Reading::Type::number: out << numberText (f, value.number); break;
                case Reading::Type::numbers:
                case Reading::Type::names:
                {
                    // A copy, so that quoting names leaves the reading untouched. The items of a
                    // numbers reading are already number text and are joined as they are.
                    auto items = value.items;
                    if (value.type == Reading::Type::names)
                        for (auto& item : items)
                            item = jsonQuoted (item);
                    out << "[" << items.joinIntoString (",") << "]";
                    break;
                }
            }
        });

        if (r.hasHistories)
        {
            for (auto& h : histories())
                out << ",\"" << h.key << "\":" << floats (r.record.*(h.values));
            out << ",\"truePeakOvers\":[";
            for (int i = 0; i < r.record.truePeakOvers.size(); ++i)
                out << (i > 0 ? ",[" : "[") << numbertext::shortest (r.record.truePeakOvers[i].first) << ","
                    << numbertext::shortest ((float) r.record.truePeakOvers[i].second) << "]";
            out << "]";
        }
        return out << "}";
    }

    juce::String csvHeader()
    {
        juce::StringArray names;
        // An empty result and a zero delivery only feed the walk. Every figure with a read
        // function is visited whatever its value, so these keys match the fields of each csvRow.
        forEachWritten (MeasureResult(), { 0.0, 0.0 }, [&] (const Figure& f, const Reading&) { names.add (f.key); });
        return names.joinIntoString (",");
    }

    juce::String csvRow (const MeasureResult& r, const Delivery& d)
    {
        juce::StringArray cells;
        forEachWritten (r, d, [&] (const Figure& f, const Reading& value) {
            switch (value.type)
            {
                // CSV has no null: a missing value is an empty field. Lists become one field
                // joined by spaces, so the number of commas in a line never changes, and names are
                // quoted when csvQuoted finds it needed.
                case Reading::Type::none:    cells.add ({}); break;
                case Reading::Type::text:    cells.add (csvQuoted (value.text)); break;
                case Reading::Type::flag:    cells.add (value.text); break;
                case Reading::Type::number:  cells.add (numberText (f, value.number)); break;
                case Reading::Type::numbers: cells.add (value.items.joinIntoString (" ")); break;
                case Reading::Type::names:   cells.add (csvQuoted (value.items.joinIntoString (" "))); break;
            }
        });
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
        // Bare unless the text holds a comma, quote, CR or LF, or trim would change it. Inside the
        // quotes a quote is doubled: a"b becomes "a""b".
        if (! text.containsAnyOf (",\"\r\n") && text == text.trim())
            return text;
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }
}
