/*
 * Builds the JSON Schema for what --json and --jsonl write, from the same figure table and history
 * list that jsonObject uses. Every figure with a read function becomes a required property of both
 * the file and the album definitions, and no other properties are allowed. The file definition
 * also allows the histories and the over log, which are not required. The top level takes either
 * one result or an array of them, each one a file or an album.
 */
#include "measure/ResultSchema.h"

#include "measure/FigureTable.h"
#include "measure/MeasureOutput.h"

namespace resultschema
{
    namespace
    {
        using measureoutput::Figure;
        using measureoutput::Reading;

        juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            // The object is handed to the var, which holds it by reference count.
            auto* o = new juce::DynamicObject();
            for (auto& [name, value] : properties)
                o->setProperty (name, value);
            return juce::var (o);
        }

        juce::var list (std::initializer_list<juce::var> items) { return juce::Array<juce::var> (items); }

        juce::var nullable (const char* type) { return list ({ type, "null" }); }

        juce::String describe (const char* description, const char* unit)
        {
            auto text = juce::String (description);
            if (juce::String (unit).isNotEmpty())
                text << " (" << unit << ")";
            return text;
        }

        // A result of `kind` with nothing in it, to find what such a result leaves empty even when
        // it was read to its end.
        MeasureResult empty (MeasureResult::Kind kind)
        {
            MeasureResult r;
            r.kind = kind;
            return r;
        }

        juce::var figureSchema (const Figure& f, MeasureResult::Kind kind)
        {
            const bool album = kind == MeasureResult::Kind::album;
            // A figure that belongs only to the other kind is always null in this kind's results.
            if ((f.of == Figure::Of::files && album) || (f.of == Figure::Of::albums && ! album))
                return object ({ { "type", "null" }, { "description", juce::String (f.description) + "; only for "
                                                                        + (album ? "a file" : "an album") } });

            // A figure is null when its result could not be measured, or by its rule; the few that
            // every result has (its kind, name and verdict) never are.
            const bool mayBeNull = ! f.evenUnmeasured
                                   || measureoutput::written (f, empty (kind), { 0.0, 0.0 }).type == Reading::Type::none;
            const juce::String key (f.key);
            const auto* unit = f.rule != nullptr ? f.rule->unit : "";
            auto* s = new juce::DynamicObject();
            switch (f.type)
            {
                case Reading::Type::number:
                {
                    // Figures under the count rule are whole numbers; every other number figure
                    // may have a fraction.
                    const bool whole = f.rule == &figurerules::count;
                    const char* type = whole ? "integer" : "number";
                    s->setProperty ("type", mayBeNull ? nullable (type) : juce::var (type));
                    break;
                }
                case Reading::Type::flag: s->setProperty ("type", mayBeNull ? nullable ("boolean") : juce::var ("boolean")); break;
                case Reading::Type::text:
                    // "kind" and "verdict" get a fixed value or a closed list instead of a type.
                    if (key == "kind")
                        s->setProperty ("const", album ? "album" : "file");
                    else if (key == "verdict")
                        s->setProperty ("enum", list ({ "PASS", "CHECK", "FAILED" }));
                    else
                        s->setProperty ("type", mayBeNull ? nullable ("string") : juce::var ("string"));
                    break;
                // Both list types allow null as a whole. Items of a numbers list may be null one
                // by one.
                case Reading::Type::names:
                    s->setProperty ("type", nullable ("array"));
                    s->setProperty ("items", object ({ { "type", "string" } }));
                    break;
                case Reading::Type::numbers:
                    s->setProperty ("type", nullable ("array"));
                    s->setProperty ("items", object ({ { "type", nullable ("number") } }));
                    break;
                case Reading::Type::none: break;
            }
            s->setProperty ("description", describe (f.description, unit));
            if (juce::String (unit).isNotEmpty())
                s->setProperty ("unit", unit);   // an annotation for readers; validators pass over it
            return juce::var (s);
        }

        juce::var resultSchema (MeasureResult::Kind kind)
        {
            const bool album = kind == MeasureResult::Kind::album;
            auto* properties = new juce::DynamicObject();
            juce::Array<juce::var> required;
            for (auto& f : measureoutput::figureTable())
                if (f.read != nullptr)
                {
                    properties->setProperty (f.key, figureSchema (f, kind));
                    // Every figure is required because jsonObject writes each key, with null when
                    // it has no value.
                    required.add (f.key);
                }

            // Not added to required: they appear only with --histories. Albums never carry them.
            if (! album)
            {
                // Only with --histories, and then all of them.
                for (auto& h : measureoutput::histories())
                    properties->setProperty (h.key, object ({ { "type", "array" },
                                                              { "items", object ({ { "type", nullable ("number") } }) },
                                                              { "description", "with --histories: " + describe (h.description, h.unit)
                                                                                   + ", one value per 100 ms; null where it has none" } }));
                properties->setProperty ("truePeakOvers", object ({
                    { "type", "array" },
                    { "items", object ({ { "type", "array" },
                                         { "prefixItems", list ({ object ({ { "type", "number" }, { "description", "seconds from the start" } }),
                                                                  object ({ { "type", "number" }, { "description", "true peak (dBTP)" } }) }) },
                                         { "minItems", 2 }, { "maxItems", 2 } }) },
                    { "description", "with --histories: each moment the true peak went above the ceiling" } }));
            }

            return object ({ { "type", "object" },
                             { "description", album ? "a set of files measured as one programme (--album, --album-by folder)"
                                                    : "one file" },
                             { "properties", juce::var (properties) },
                             { "required", required },
                             { "additionalProperties", false } });
        }
    }

    juce::String text()
    {
        const auto schema = object ({
            { "$schema", "https://json-schema.org/draft/2020-12/schema" },
            { "$id", "file://" + juce::String (installedPath) },
            { "title", "tonnika-measure results" },
            { "description", "What tonnika-measure writes: with --json an array of results, with --jsonl one result "
                             "per line. A figure that has no value is null." },
            { "oneOf", list ({ object ({ { "$ref", "#/$defs/result" } }),
                               object ({ { "type", "array" }, { "items", object ({ { "$ref", "#/$defs/result" } }) } }) }) },
            { "$defs", object ({ { "result", object ({ { "oneOf", list ({ object ({ { "$ref", "#/$defs/file" } }),
                                                                           object ({ { "$ref", "#/$defs/album" } }) }) } }) },
                                 { "file", resultSchema (MeasureResult::Kind::file) },
                                 { "album", resultSchema (MeasureResult::Kind::album) } }) },
        });
        // Written multi-line, with a closing newline.
        return juce::JSON::toString (schema, juce::JSON::FormatOptions{}.withSpacing (juce::JSON::Spacing::multiLine)) + "\n";
    }
}
