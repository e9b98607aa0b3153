#include "settings/JsonNesting.h"

int jsonNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    // The framework's parser takes strings in single quotes too; inside either kind, the other
    // quote is an ordinary character.
    juce::juce_wchar quote = 0;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (escaped)            escaped = false;
            else if (c == '\\')     escaped = true;
            else if (c == quote)    quote = 0;
        }
        else if (c == '"' || c == '\'')  quote = c;
        else if (c == '[' || c == '{')  deepest = juce::jmax (deepest, ++depth);
        else if (c == ']' || c == '}')  --depth;
    }

    return deepest;
}
