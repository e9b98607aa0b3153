#include "settings/JsonNesting.h"

int jsonNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)            escaped = false;
            else if (c == '\\')     escaped = true;
            else if (c == '"')      inString = false;
        }
        else if (c == '"')              inString = true;
        else if (c == '[' || c == '{')  deepest = juce::jmax (deepest, ++depth);
        else if (c == ']' || c == '}')  --depth;
    }

    return deepest;
}
