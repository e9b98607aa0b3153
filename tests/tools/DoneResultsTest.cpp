// What --skip-done takes from an earlier run's JSON Lines, and where it stops trusting them.

#include "measure/DoneResults.h"
#include "measure/MeasureOutput.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    // A line exactly as the measurer writes it for a file.
    std::string resultLine (const juce::String& path, bool withHistories = false)
    {
        // The file name is the text after the last '/'; for example, "a/b.wav" gives "b.wav".
        MeasureResult r;
        r.record.path = path;
        r.record.fileName = path.fromLastOccurrenceOf ("/", false, false);
        r.record.measured = true;
        // With histories, the line also holds nested arrays: a momentary history and one entry in
        // the over log.
        if (withHistories)
        {
            r.hasHistories = true;
            r.record.momentaryHistory = { -20.0f, -21.0f };
            r.record.truePeakOvers.add ({ 1.5, -0.1 });
        }
        // Every line is written with the same delivery, { -14.0, -1.0 }.
        return measureoutput::jsonObject (r, { -14.0, -1.0 }).toStdString();
    }

    DoneResults readText (const std::string& text)
    {
        DoneResults done;
        std::istringstream in (text);
        done.read (in, "done.jsonl");
        return done;
    }
}

// pathOfLine gives the path of a file result, an empty string for an album result, and nullopt for
// anything that is not a result.
TEST (DoneResults, PathOfEachKindOfLine)
{
    // A default result marked as an album; it has no path of its own.
    MeasureResult album;
    album.kind = MeasureResult::Kind::album;
    const auto albumLine = measureoutput::jsonObject (album, { -14.0, -1.0 }).toStdString();
    const auto whole = resultLine ("a/b.wav");

    // Here nullopt means the line is not a result, while an empty path means a valid result that
    // names no file.
    struct Case { const char* what; std::string line; std::optional<juce::String> path; };
    // The NUL case gives the length 31 explicitly, because building the string from a plain char
    // pointer would stop at the NUL. In the last case, the brackets and braces inside the string
    // and the escaped quote must all come back as part of the path.
    const Case cases[] = {
        { "a file's result", whole, juce::String ("a/b.wav") },
        { "with histories and the over log", resultLine ("h.wav", true), juce::String ("h.wav") },
        { "a path with quotes, a line break and UTF-8", resultLine (juce::String::fromUTF8 ("q\"\n\xc3\xbc.wav")),
          juce::String::fromUTF8 ("q\"\n\xc3\xbc.wav") },
        { "an album's result: valid, but no file", albumLine, juce::String() },
        { "cut off", whole.substr (0, whole.size() / 2), std::nullopt },
        { "cut off just before the closing brace", whole.substr (0, whole.size() - 1), std::nullopt },
        { "not JSON", "this is not a result", std::nullopt },
        { "JSON, but not an object", "[1,2,3]", std::nullopt },
        { "an object without a kind", "{\"path\":\"x.wav\"}", std::nullopt },
        { "a file without a path", "{\"kind\":\"file\"}", std::nullopt },
        { "a path that is not a string", "{\"kind\":\"file\",\"path\":12}", std::nullopt },
        { "an empty path", "{\"kind\":\"file\",\"path\":\"\"}", std::nullopt },
        { "not UTF-8", "{\"kind\":\"file\",\"path\":\"\xff.wav\"}", std::nullopt },
        { "a NUL byte", std::string ("{\"kind\":\"file\",\"path\":\"a\0.wav\"}", 31), std::nullopt },
        { "nested far too deep", "{\"kind\":\"file\",\"path\":\"x\",\"deep\":" + std::string (200000, '[')
                                     + std::string (200000, ']') + "}", std::nullopt },
        { "nested far too deep after a single-quoted string holding a double quote",
          "{\"kind\":\"file\",\"path\":\"x\",\"q\":'\"',\"deep\":" + std::string (200000, '[') + "}", std::nullopt },
        { "brackets inside a string do not count as nesting",
          "{\"kind\":\"file\",\"path\":\"" + std::string (100, '[') + "\\\"" + std::string (100, '{') + "\"}",
          juce::String (std::string (100, '[') + "\"" + std::string (100, '{')) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // SCOPED_TRACE names the failing case, since every case is checked on this one line.
        EXPECT_EQ (DoneResults::pathOfLine (c.line), c.path);
    }
}

// Reading stops at the first line that is not a result, and each such line leaves one warning
// naming its line number.
TEST (DoneResults, ReadUpToTheFirstLineThatIsNotAResult)
{
    const auto a = resultLine ("a.wav"), b = resultLine ("b.wav"), c = resultLine ("c.wav");

    // Blank lines and CR LF ends are fine; everything is taken.
    const auto clean = readText (a + "\n\n" + b + "\r\n" + c + "\n");
    // The blank line and the CR LF ending add neither results nor warnings.
    EXPECT_EQ (clean.size(), 3);
    EXPECT_TRUE (clean.contains ("a.wav") && clean.contains ("b.wav") && clean.contains ("c.wav"));
    EXPECT_TRUE (clean.getWarnings().isEmpty());

    // A last line that was cut off: the lines before it count, the cut one does not.
    const auto cut = readText (a + "\n" + b + "\n" + c.substr (0, 40));
    // The third line keeps only its first 40 characters, so only a.wav and b.wav are taken.
    EXPECT_EQ (cut.size(), 2);
    EXPECT_FALSE (cut.contains ("c.wav"));
    ASSERT_EQ (cut.getWarnings().size(), 1);
    EXPECT_TRUE (cut.getWarnings()[0].startsWith ("done.jsonl line 3 is cut off")) << cut.getWarnings()[0];

    // A whole last line that only lacks its line break is a result like any other.
    EXPECT_EQ (readText (a + "\n" + b).size(), 2);

    // A line that is not a result: nothing from there on is trusted.
    const auto damaged = readText (a + "\ngarbage\n" + b + "\n");
    EXPECT_EQ (damaged.size(), 1);
    EXPECT_FALSE (damaged.contains ("b.wav"));
    ASSERT_EQ (damaged.getWarnings().size(), 1);
    EXPECT_TRUE (damaged.getWarnings()[0].startsWith ("done.jsonl line 2 is not a result")) << damaged.getWarnings()[0];

    // Not a results file at all.
    EXPECT_EQ (readText ("kind,path\nfile,a.wav\n").size(), 0);
}

// contains compares the text as written: a leading "./" or a change of case makes a different
// path.
TEST (DoneResults, PathsAreComparedAsWritten)
{
    const auto done = readText (resultLine ("music/a.wav") + "\n");
    EXPECT_TRUE (done.contains ("music/a.wav"));
    EXPECT_FALSE (done.contains ("./music/a.wav"));
    EXPECT_FALSE (done.contains ("music/A.wav"));
}
