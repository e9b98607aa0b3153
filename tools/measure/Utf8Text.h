#pragma once

#include <string_view>

// Text that comes from outside as bytes (file lists, earlier results) and has to become names and
// JSON strings. The framework's own check lets some malformed sequences through (a lead byte
// followed by a byte that does not continue it), and decoding those makes up characters, so names
// are checked here first.
namespace utf8text
{
    // Well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing above
    // U+10FFFF, and here also no NUL byte, which no path or JSON text of ours holds.
    bool isValidName (std::string_view bytes);
}
