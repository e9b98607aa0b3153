#pragma once

#include "engine/FigureRules.h"
#include "measure/MeasureResult.h"

#include <vector>

// The one list of what tonnika-measure writes about a result. Each row is one figure: its JSON key
// (also its CSV column), its table heading, the rule that gives its unit, decimals and when it is
// missing, and how it is read from a result. JSON, JSON Lines, CSV and the table are all written
// by walking this list, so a figure added here appears in every form at once, and a missing one is
// null in JSON, empty in CSV and "-" in the table alike.
namespace measureoutput
{
    // The target and the true-peak ceiling the verdicts and the gains are given against.
    struct Delivery
    {
        double target;
        double threshold;
        bool verdictInTable = false;   // also the gain to the target
        bool preciseInTable = false;   // the precise true peak was asked for
    };

    // One figure of one result, before it is put in any form.
    struct Reading
    {
        enum class Type { none, number, text, flag, numbers, names };   // the last two: one per channel

        Type type = Type::none;
        double number = 0.0;
        juce::String text;          // a text's or a flag's words
        juce::StringArray items;    // one per channel: numbers already written, or names

        static Reading none() { return {}; }
        static Reading of (double value) { return { Type::number, value, {}, {} }; }
        static Reading of (const juce::String& words) { return { Type::text, 0.0, words, {} }; }
        static Reading flag (bool b) { return { Type::flag, 0.0, b ? "true" : "false", {} }; }
        static Reading list (Type t, const juce::StringArray& items) { return { t, 0.0, {}, items }; }
    };

    struct Figure
    {
        enum class Of { both, files, albums };
        enum class Shown { always, withVerdict, withPrecise };

        const char* key;                          // JSON key and CSV column
        Reading::Type type;                       // what it is written as (none: it is only in the table)
        const figurerules::Rule* rule;            // for numbers: unit, decimals, when missing
        bool single;                              // computed in single precision: written as a float
        Of of;
        bool evenUnmeasured;                      // written also for a result that was not measured
        const char* heading;                      // the table's column, or none
        int width;                                // right-aligned in this many characters
        Shown shown;
        Reading (*read) (const MeasureResult&, const Delivery&);
        juce::String (*cell) (const MeasureResult&, const Delivery&) = nullptr;   // table text other than the rule's
        const char* description = "";             // what the figure is, for the schema
    };

    const std::vector<Figure>& figureTable();

    // The figure of `result` as it is written: none where it is missing by its rule, does not
    // apply to the result's kind, or the result was not measured.
    Reading written (const Figure&, const MeasureResult&, const Delivery&);

    // Its text in the table: by its rule, "-" when it is missing.
    juce::String tableText (const Figure&, const MeasureResult&, const Delivery&);

    bool inTable (const Figure&, const Delivery&);
}
