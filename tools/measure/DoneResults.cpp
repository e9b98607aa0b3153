#include "measure/DoneResults.h"

#include "measure/Utf8Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    // The deepest nesting of arrays and objects a result line may have. Results nest three deep at
    // most; the framework's parser recurses once per level, so a line of brackets is turned away
    // before it is parsed rather than allowed to overflow the stack.
    constexpr int deepestNesting = 32;

    bool nestsWithin (const std::string& line, int limit)
    {
        int depth = 0;
        // The framework's parser takes strings in single quotes too; inside either kind, the other
        // quote is an ordinary character.
        char quote = 0;
        bool escaped = false;
        for (const auto c : line)
        {
            if (escaped)
                escaped = false;
            else if (quote != 0)
                escaped = c == '\\', quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if ((c == '[' || c == '{') && ++depth > limit)
                return false;
            else if (c == ']' || c == '}')
                --depth;
        }
        return true;
    }
}

std::optional<juce::String> DoneResults::pathOfLine (const std::string& line)
{
    if (! utf8text::isValidName (line) || ! nestsWithin (line, deepestNesting))
        return std::nullopt;

    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (line.data(), (int) line.size()), parsed).failed())
        return std::nullopt;
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! object->hasProperty ("kind"))
        return std::nullopt;
    if (object->getProperty ("kind").toString() != "file")
        return juce::String();

    const auto& path = object->getProperty ("path");
    if (! path.isString() || path.toString().isEmpty())
        return std::nullopt;
    return path.toString();
}

void DoneResults::read (std::istream& in, const juce::String& name)
{
    std::string line;
    for (int number = 1; std::getline (in, line); ++number)
    {
        if (line.find_first_not_of (" \t\r") == std::string::npos)
            continue;
        const auto path = pathOfLine (line);
        if (! path)
        {
            // Whatever follows a damaged line may be damaged too: those files are measured again.
            warnings.add (name + " line " + juce::String (number)
                          + (in.eof() ? " is cut off" : " is not a result")
                          + "; it and any lines after it are not used, and their files are measured again");
            return;
        }
        if (path->isNotEmpty())
            paths.insert (path->toStdString());
    }
}

bool DoneResults::readFileOrFolder (const juce::String& path)
{
    const auto given = fs::u8path (path.toRawUTF8());
    std::error_code error;
    std::vector<fs::path> files;
    if (fs::is_directory (given, error))
    {
        for (fs::directory_iterator it (given, error), end; ! error && it != end; it.increment (error))
            if (it->path().extension() == ".jsonl" && it->is_regular_file())
                files.push_back (it->path());
        if (error)
            return false;
        std::sort (files.begin(), files.end());
    }
    else
        files.push_back (given);

    for (auto& file : files)
    {
        std::ifstream in (file, std::ios::binary);
        if (! in)
            return false;
        const auto shown = file.u8string();
        read (in, juce::String::fromUTF8 (reinterpret_cast<const char*> (shown.data()), (int) shown.size()));
    }
    return true;
}
