/*
 * Checks a byte string as UTF-8 in one pass over its bytes. ASCII bytes pass one at a time. Each
 * multi-byte sequence is checked for its length, for its second byte against the range its lead
 * byte allows, and for its remaining continuation bytes.
 */
#include "measure/Utf8Text.h"

namespace utf8text
{
    bool isValidName (std::string_view bytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
        const auto* end = p + bytes.size();
        while (p < end)
        {
            const auto lead = *p++;
            if (lead == 0)
                return false;
            if (lead < 0x80)
                continue;

            // The sequence's length, and the range its second byte must lie in (which is what rules
            // out overlong forms, surrogates and code points above U+10FFFF).
            int more = 0;
            unsigned char low = 0x80, high = 0xbf;
            if (lead >= 0xc2 && lead <= 0xdf)        more = 1;
            else if (lead == 0xe0)                   more = 2, low = 0xa0;
            else if (lead == 0xed)                   more = 2, high = 0x9f;
            else if (lead >= 0xe1 && lead <= 0xef)   more = 2;
            else if (lead == 0xf0)                   more = 3, low = 0x90;
            else if (lead >= 0xf1 && lead <= 0xf3)   more = 3;
            else if (lead == 0xf4)                   more = 3, high = 0x8f;
            else                                     return false;

            // A sequence cut short by the end of the input fails here before any of it is read.
            // The second byte is checked against the narrowed range, so, for example, lead 0xe0
            // followed by 0x80 (an overlong form) is rejected.
            if (end - p < more || *p < low || *p > high)
                return false;
            // The second byte has already passed the range check, so the loop steps past it and
            // checks only the other more-1 bytes for the 10xxxxxx pattern.
            for (++p; --more > 0; ++p)
                if ((*p & 0xc0) != 0x80)
                    return false;
        }
        return true;
    }
}
