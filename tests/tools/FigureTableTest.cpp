// The one table of figures: every form carries each figure once, the table with its rule's decimals.

#include "measure/MeasureOutput.h"
#include "measure/NumberText.h"

#include <gtest/gtest.h>

#include <set>

using namespace measureoutput;

namespace
{
    // A file with a value for every figure, none of them round.
    MeasureResult everyFigure()
    {
        // Every figure has a value, and none of them are round, so rounding to each rule's
        // decimals shows in the text. For example, -17.3456 is written with the loudness rule's
        // decimals.
        MeasureResult r;
        auto& m = r.record;
        m.path = "/music/a.wav";
        m.fileName = "a.wav";
        m.measured = true;
        m.sampleRate = 44100.0;
        m.channelsMeasured = 2;
        // 8198190 samples at 44100 Hz is exactly 185.9 s, which agrees with the duration below.
        m.lengthInSamples = 8198190;
        m.durationSeconds = 185.9;
        m.integratedLufs = (float) -17.3456;
        m.loudnessRangeLu = (float) 7.891;
        m.hasLoudnessRange = true;
        m.rangeLowLufs = (float) -24.567;
        m.rangeHighLufs = (float) -16.678;
        m.truePeakLeftDbtp = (float) -1.2345;
        m.truePeakRightDbtp = (float) -1.5678;
        m.samplePeakMaxDbfs = (float) -1.789;
        m.monoLossLu = (float) 0.4567;
        m.negativeCorrelationSeconds = 1.3;
        m.sideToMidRatio = 0.2345;
        m.imageDensityMax = 4321;
        r.preciseTruePeakDbtp = (float) -1.1234;
        r.maxMomentaryLufs = (float) -9.8765;
        r.maxShortTermLufs = (float) -12.3456;
        r.truePeakOverCount = 3;
        r.channels.layoutSource = "file";
        r.channels.precise = true;
        r.channels.channels = { { "L", 1.0, -1.789, -1.2345, -1.1234 }, { "R", 1.0, -2.0, -1.5678, -1.5 } };
        return r;
    }

    // Counts the characters after the last '.': "-17.3" gives 1, while "-17" and "3:05" give 0.
    int decimalsOf (const juce::String& text)
    {
        return text.containsChar ('.') ? text.fromLastOccurrenceOf (".", false, false).length() : 0;
    }
}

TEST (FigureTable, EveryFormCarriesEachFigureOnceWithItsDecimals)
{
    const auto r = everyFigure();
    const Delivery d { -14.0, -0.3, true, true };
    const auto json = jsonObject (r, d);
    const auto parsed = juce::JSON::parse (json);
    // The header is split on commas alone. The row treats '"' as a quote, so a quoted field that
    // holds a comma stays one token. Equal sizes then pair each key with one field.
    const auto header = juce::StringArray::fromTokens (csvHeader(), ",", "");
    const auto row = juce::StringArray::fromTokens (csvRow (r, d), ",", "\"");
    ASSERT_EQ (header.size(), row.size());
    // Columns and cells are matched by index, so their counts must agree.
    const auto columns = tableColumns (true, true);
    const auto cells = tableCells (r, d);
    ASSERT_EQ (columns.size(), cells.size());

    // Inserting into the sets catches a key or a heading that appears twice in the table.
    std::set<juce::String> keys, headings;
    for (auto& f : figureTable())
    {
        SCOPED_TRACE (f.key);
        EXPECT_TRUE (keys.insert (f.key).second) << "a key twice in the table";
        // A figure without a reader must appear neither in the JSON nor in the CSV header.
        if (f.read == nullptr)
        {
            EXPECT_FALSE (json.contains ("\"" + juce::String (f.key) + "\":"));
            EXPECT_FALSE (header.contains (f.key));
        }
        else
        {
            // Once in JSON and once in CSV, with the same value.
            EXPECT_EQ (json.indexOf ("\"" + juce::String (f.key) + "\":"), json.lastIndexOf ("\"" + juce::String (f.key) + "\":"));
            EXPECT_TRUE (parsed.getDynamicObject()->hasProperty (f.key));
            // Searching again after the first match must find nothing, so the key appears in the
            // header only once.
            EXPECT_EQ (header.indexOf (f.key, false, header.indexOf (f.key) + 1), -1);
            const auto value = written (f, r, d);
            // A value of type none was written as empty, so there is no type to compare with the
            // table.
            if (value.type != Reading::Type::none)
            {
                EXPECT_EQ ((int) value.type, (int) f.type) << "written as another type than the table says";
            }
            const auto field = row[header.indexOf (f.key)];
            // Single-precision figures are compared after a cast to float, because their printed
            // text need not read back as the same double.
            if (value.type == Reading::Type::number)
            {
                // A single-precision figure is written as a float: it reads back as that float.
                const auto same = [&f] (double a, double b) { return f.single ? (float) a == (float) b : a == b; };
                EXPECT_TRUE (same ((double) parsed[juce::Identifier (f.key)], value.number));
                EXPECT_TRUE (same (std::strtod (field.toRawUTF8(), nullptr), value.number)) << field;
            }
        }

        // A figure without a heading has no column in the table.
        if (f.heading == nullptr)
            continue;
        EXPECT_TRUE (headings.insert (f.heading).second) << "a heading twice";
        int found = 0;
        for (size_t i = 0; i < columns.size(); ++i)
            if (juce::String (columns[i].title) == f.heading)
            {
                ++found;
                // A number with the decimals its rule gives, and reading as the rounded value.
                if (f.rule != nullptr && f.cell == nullptr && f.rule->style == figurerules::Style::fixed)
                {
                    // For example, a rule with one decimal must give "-17.3" for -17.3456, within
                    // 0.05 of the value plus a little slack for rounding.
                    EXPECT_EQ (decimalsOf (cells[i]), f.rule->decimals) << cells[i];
                    EXPECT_NEAR (cells[i].getDoubleValue(), written (f, r, d).number, 0.5 * std::pow (10.0, -f.rule->decimals) + 1e-9)
                        << cells[i];
                }
            }
        // Each heading must name exactly one column.
        EXPECT_EQ (found, 1) << f.heading;
    }
    // Nothing in any form that the table does not list.
    EXPECT_EQ ((size_t) header.size(), keys.size() - 1);   // the table's file column is not a field
    // The JSON object has as many properties as the CSV header has fields, so neither form carries
    // anything extra.
    EXPECT_EQ (parsed.getDynamicObject()->getProperties().size(), header.size());
    // Every column's title comes from some figure's heading, since the headings were already
    // checked to be unique.
    EXPECT_EQ (columns.size(), headings.size());
}

TEST (FigureTable, TheWindowAndTheMeasurerWriteAFigureByTheSameRule)
{
    // The rules the file table and the reports use give the measurer's table cells too.
    const auto r = everyFigure();
    const Delivery d { -14.0, -0.3, true, true };
    const auto columns = tableColumns (true, true);
    const auto cells = tableCells (r, d);
    // A title that is not among the columns gives an empty string, which fails the comparison it
    // is used in.
    auto cell = [&] (const char* title) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (juce::String (columns[i].title) == title)
                return cells[i];
        return juce::String();
    };
    EXPECT_EQ (cell ("Integrated"), figurerules::text (figurerules::loudness, r.record.integratedLufs, "-"));
    EXPECT_EQ (cell ("LRA"), figurerules::text (figurerules::loudnessUnits, r.record.loudnessRangeLu, "-"));
    EXPECT_EQ (cell ("TruePeak"), figurerules::text (figurerules::truePeak, r.truePeakDbtp(), "-"));
    EXPECT_EQ (cell ("Length"), figurerules::text (figurerules::length, r.record.durationSeconds, "-"));
    // 185.9 s is 3 minutes and 5.9 seconds, and the seconds are not rounded up, so the cell reads
    // "3:05".
    EXPECT_EQ (cell ("Length"), "3:05");
    EXPECT_EQ (cell ("Gain"), "+3.3");
    // -200 LUFS comes out as the placeholder: with the last argument true, the unit follows it;
    // without it, only the placeholder is returned.
    EXPECT_EQ (figurerules::withUnit (figurerules::loudness, -200.0, "--", true), "-- LUFS");
    EXPECT_EQ (figurerules::withUnit (figurerules::loudness, -200.0, "-"), "-");
    // The gain rule writes a value that rounds to zero without a sign, as "0.0", and puts a '+'
    // before positive values, as in "+0.1".
    EXPECT_EQ (figurerules::text (figurerules::gain, -0.04, "-"), "0.0");
    EXPECT_EQ (figurerules::text (figurerules::gain, 0.06, "-"), "+0.1");
}
