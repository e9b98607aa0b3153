// The lists of files the measurer reads with --files-from, as pure parsing.

#include "measure/FileList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    // Reads the bytes through an istringstream, as the measurer would read a list file or standard
    // input, under the name "list.txt" that each problem message below begins with.
    filelist::Entries parse (const std::string& bytes, bool nulSeparated)
    {
        std::istringstream in (bytes);
        return filelist::read (in, nulSeparated, "list.txt");
    }

    // Decodes each expected name as UTF-8, so non-ASCII expectations hold the same characters the
    // parser yields.
    std::vector<juce::String> utf8 (std::initializer_list<const char*> names)
    {
        std::vector<juce::String> out;
        for (auto n : names)
            out.push_back (juce::String::fromUTF8 (n));
        return out;
    }
}

TEST (FileList, NamesInOrderWhateverTheLineEnds)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool nulSeparated;
        std::vector<juce::String> names;
    };
    // The NUL-separated cases give their byte counts (21 and 2) because the literals hold embedded
    // NULs that the plain constructor would stop at; with NUL separation a line break or CR stays
    // inside a name.
    const Case cases[] = {
        { "LF", "a.wav\nb c.wav\n", false, utf8 ({ "a.wav", "b c.wav" }) },
        { "CR LF, last line without an end", "a.wav\r\nb.wav\r\nc.wav", false, utf8 ({ "a.wav", "b.wav", "c.wav" }) },
        { "empty lines and a blank CR LF line", "\na.wav\n\n\r\nb.wav\n\n", false, utf8 ({ "a.wav", "b.wav" }) },
        { "spaces are part of a name", " a.wav \n", false, utf8 ({ " a.wav " }) },
        { "UTF-8 names", "m\xc3\xbcsic/\xe6\x97\xa5\xe6\x9c\xac.wav\n", false, utf8 ({ "m\xc3\xbcsic/\xe6\x97\xa5\xe6\x9c\xac.wav" }) },
        { "NUL-separated, a line break and a CR inside names", std::string ("a\nb.wav\0c\r.wav\0\0d.wav", 21), true,
          utf8 ({ "a\nb.wav", "c\r.wav", "d.wav" }) },
        { "nothing at all", "", false, {} },
        { "only separators", std::string ("\0\0", 2), true, {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto entries = parse (c.bytes, c.nulSeparated);
        EXPECT_EQ (entries.names, c.names);
        // No case here, empty lines and input of nothing but separators included, may report a
        // problem: empty entries are dropped without a message.
        EXPECT_TRUE (entries.problems.isEmpty()) << entries.problems.joinIntoString ("\n");
    }
}

TEST (FileList, NamesThatAreNotUtf8AreLeftOutWithTheirNumber)
{
    const auto lines = parse ("a.wav\n\xff\xfe.wav\nb.wav\n\n\xc3(.wav\n", false);
    EXPECT_EQ (lines.names, utf8 ({ "a.wav", "b.wav" }));
    ASSERT_EQ (lines.problems.size(), 2) << lines.problems.joinIntoString ("\n");
    EXPECT_EQ (lines.problems[0], "list.txt line 2: the name is not valid UTF-8; it is left out");
    EXPECT_TRUE (lines.problems[1].startsWith ("list.txt line 5: ")) << lines.problems[1];

    // A NUL inside a line cannot be part of a path either; with -0 the numbers count entries.
    const auto withNul = parse (std::string ("a\0b.wav\nc.wav\n", 14), false);
    // The 14 bytes make two lines; the first holds a NUL and is dropped, leaving only c.wav.
    EXPECT_EQ (withNul.names, utf8 ({ "c.wav" }));
    EXPECT_EQ (withNul.problems.size(), 1);
    const auto entries = parse (std::string ("a.wav\0\xff.wav\0", 12), true);
    EXPECT_EQ (entries.names, utf8 ({ "a.wav" }));
    ASSERT_EQ (entries.problems.size(), 1);
    EXPECT_TRUE (entries.problems[0].startsWith ("list.txt entry 2: ")) << entries.problems[0];
}
