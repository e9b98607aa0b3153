#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The argument vector exec wants, made before fork: between fork and exec a child of a threaded
// process may only make async-signal-safe calls, and building strings allocates.
class ChildArguments
{
public:
    ChildArguments (const juce::String& program, const juce::StringArray& args)
    {
        storage.push_back (program.toStdString());
        for (auto& a : args)
            storage.push_back (a.toStdString());
        for (auto& s : storage)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
    }

    const char* program() const { return pointers.front(); }
    char* const* argv() const { return pointers.data(); }

private:
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};
