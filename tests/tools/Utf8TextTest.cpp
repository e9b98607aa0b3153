// Which bytes the measurer takes as names from file lists and earlier results.

#include "measure/Utf8Text.h"

#include <gtest/gtest.h>

// isValidName must return true for each well-formed case and false for overlong forms, surrogates,
// code points above U+10FFFF, bytes that cannot start a sequence, sequences cut off or broken, and
// an embedded NUL.
TEST (Utf8Text, WellFormedNamesOnly)
{
    struct Case { const char* what; std::string bytes; bool valid; };
    // The NUL case is built with an explicit length of 3, since a string built from a plain const
    // char* would stop at the NUL.
    const Case cases[] = {
        { "ASCII", "music/a b.wav", true },
        { "empty", "", true },
        { "two, three and four bytes", "\xc3\xbc \xe6\x97\xa5 \xf0\x9f\x8e\xb5", true },
        { "the highest code point, U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "the last before the surrogates, U+D7FF", "\xed\x9f\xbf", true },
        { "a lead byte followed by ASCII", "\xc3(.wav", false },
        { "a lone continuation byte", "\x80.wav", false },
        { "Latin-1, as an old tool writes it", "m\xfcsic.wav", false },
        { "an overlong slash", "\xc0\xaf", false },
        { "an overlong three-byte form", "\xe0\x80\xaf", false },
        { "an overlong four-byte form", "\xf0\x8f\xbf\xbf", false },
        { "a surrogate, U+D800", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a byte that never starts a sequence", "\xf5\x80\x80\x80", false },
        { "cut off at the end", "a\xe2\x82", false },
        { "a third byte that does not continue", "\xe2\x82(", false },
        { "a NUL byte", std::string ("a\0b", 3), false },
    };
    // EXPECT does not stop the loop, so every case is checked and each failure names its case.
    for (auto& c : cases)
        EXPECT_EQ (utf8text::isValidName (c.bytes), c.valid) << c.what;
}
