#pragma once

#include <juce_core/juce_core.h>

#include <istream>
#include <optional>
#include <string>
#include <unordered_set>

// The files that earlier runs already measured, taken from their JSON Lines output (--jsonl), so
// that a run that was stopped goes on where it ended. Such a file may have been cut off mid-line
// by a crash, or be something else altogether: it is read line by line up to the first line that
// is not a whole result, and that line and the rest are not trusted (their files are measured again).
class DoneResults
{
public:
    // Takes the paths of the file results in `in`; `name` names it in the warning. Blank lines and
    // results of other kinds (an album) are passed over.
    void read (std::istream& in, const juce::String& name);

    // Reads a results file, or each file whose name ends in ".jsonl" in a folder (the parts of a run
    // spread over several workers), every one on its own. False when it cannot be read.
    bool readFileOrFolder (const juce::String& path);

    bool contains (const juce::String& path) const { return paths.count (path.toStdString()) > 0; }
    size_t size() const noexcept { return paths.size(); }

    // One line per file that was not read to its end, saying where and why it stopped.
    const juce::StringArray& getWarnings() const noexcept { return warnings; }

    // The path of the file result one line holds; empty for a result of another kind; nothing when
    // the line is not a whole result object (cut off, not JSON, or without a path).
    static std::optional<juce::String> pathOfLine (const std::string& line);

private:
    std::unordered_set<std::string> paths;
    juce::StringArray warnings;
};
