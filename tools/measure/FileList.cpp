/*
 * Splits a stream into names at each newline or each NUL byte and turns each kept name into a
 * juce::String. Empty entries are dropped, a trailing CR is dropped in newline mode, and a name
 * that fails the UTF-8 check becomes a numbered problem line instead of a name.
 */
#include "measure/FileList.h"

#include "measure/Utf8Text.h"

#include <string>

namespace filelist
{
    Entries read (std::istream& in, bool nulSeparated, const juce::String& listName)
    {
        Entries entries;
        const char separator = nulSeparated ? '\0' : '\n';
        const juce::String unit (nulSeparated ? "entry " : "line ");
        std::string name;
        for (int number = 1; std::getline (in, name, separator); ++number)
        {
            // Only newline lists lose a final CR, so CR LF lists read like LF ones; a NUL-ended
            // name keeps every byte.
            if (! nulSeparated && ! name.empty() && name.back() == '\r')
                name.pop_back();
            if (name.empty())
                continue;

            if (! utf8text::isValidName (name))
            {
                entries.problems.add (listName + " " + unit + juce::String (number)
                                      + ": the name is not valid UTF-8; it is left out");
                continue;
            }
            entries.names.push_back (juce::String::fromUTF8 (name.data(), (int) name.size()));
        }
        return entries;
    }
}
