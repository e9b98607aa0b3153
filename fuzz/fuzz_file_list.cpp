// A --files-from list; the first byte picks NUL-separated entries (-0) or lines.
#include "measure/FileList.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // An empty input has no mode byte and is skipped.
    if (size < 1)
        return 0;
    // Only the lowest bit counts: 0x01 and 0xFF both pick NUL-separated entries.
    const bool nulSeparated = (data[0] & 1) != 0;
    std::istringstream in (std::string (reinterpret_cast<const char*> (data + 1), size - 1));
    const auto entries = filelist::read (in, nulSeparated, "standard input");
    // No name may be empty or still contain its separator.
    for (auto& name : entries.names)
        if (name.isEmpty() || (nulSeparated ? name.containsChar (0) : name.containsChar ('\n')))
            __builtin_trap();
    return 0;
}
