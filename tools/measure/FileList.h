#pragma once

#include <juce_core/juce_core.h>

#include <istream>
#include <vector>

// A list of files to measure, as scripts and `find` write them: one name per line (LF or CR LF), or
// each name ended by a NUL byte (`find -print0`), which lets a name hold a line break.
namespace filelist
{
    struct Entries
    {
        std::vector<juce::String> names;   // in the list's order, empty entries left out
        juce::StringArray problems;        // one line per entry that could not be taken
    };

    // Reads the whole list; `listName` names it in the problems ("standard input" for "-").
    // A name that is not well-formed UTF-8 (or holds a NUL byte) cannot be written into the results
    // and is left out with a problem naming its line or entry number.
    Entries read (std::istream& in, bool nulSeparated, const juce::String& listName);
}
