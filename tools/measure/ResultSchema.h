#pragma once

#include <juce_core/juce_core.h>

// The JSON Schema (draft 2020-12) of what tonnika-measure writes: one result object (a file's or an
// album's, as each line of --jsonl holds one) or the array of them that --json writes. Made from the
// figure table, so it names every field with its type, its unit and whether it may be null. The
// package installs it; `tonnika-measure --schema` prints it.
namespace resultschema
{
    // The installed name, under the package's data folder.
    inline constexpr const char* fileName = "tonnika-measure-results.schema.json";
    inline constexpr const char* installedPath = "/usr/share/tonnika-offline/tonnika-measure-results.schema.json";

    juce::String text();
}
