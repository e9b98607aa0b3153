#pragma once

#include "measure/FigureTable.h"
#include "measure/MeasureResult.h"

#include <vector>

// The three forms tonnika-measure writes a result in: a table row for reading, a JSON object and
// a CSV line for scripts, all from the figure table. JSON and CSV carry the same fields with the
// same values; a figure that has no value or does not apply is null in JSON, empty in CSV and "-"
// in the table.
namespace measureoutput
{
    // "PASS" or "CHECK" as the Files page's delivery check decides (by the precise true peak when
    // it was measured); "FAILED" for a result that could not be measured.
    juce::String verdict (const MeasureResult&, const Delivery&);

    struct Column
    {
        const char* title;
        int width;      // right-aligned in this many characters; 0 for the last, left-aligned column
    };

    std::vector<Column> tableColumns (bool withVerdict, bool withPrecise = false);
    // The cells of one row, one per column. A result that was not measured has none: see tableRow.
    std::vector<juce::String> tableCells (const MeasureResult&, const Delivery&);
    juce::String tableHeader (const Delivery&);
    juce::String tableRow (const MeasureResult&, const Delivery&);

    juce::String jsonObject (const MeasureResult&, const Delivery&);   // with the histories the result kept

    // The 100 ms histories --histories adds to a file's JSON after its figures (and then its log
    // of overs, "truePeakOvers": [seconds, dBTP] pairs).
    struct History
    {
        const char* key;
        juce::Array<float> FileMeasurement::* values;
        const char* unit;
        const char* description;
    };
    const std::vector<History>& histories();
    juce::String csvHeader();
    juce::String csvRow (const MeasureResult&, const Delivery&);

    // A string as a JSON string literal, quotes included; UTF-8 kept as it is.
    juce::String jsonQuoted (const juce::String&);
    // A CSV field, quoted when it holds a comma, a quote, a line break or space at either end.
    juce::String csvQuoted (const juce::String&);
}
