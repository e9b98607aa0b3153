// The settings file, read as the application reads it at start, and written back.
#include "ScratchFile.h"

#include "settings/AppSettings.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto settings = AppSettings::load (ScratchFile::write ("TonnikaSettings.json", data, size));
    // What was read is written and read again unchanged, as the next start would.
    const auto again = AppSettings::fromJson (settings.toJson());
    const auto same = [] (double a, double b) { return a == b || (std::isnan (a) && std::isnan (b)); };
    if (! same (again.target, settings.target) || ! same (again.threshold, settings.threshold)
        || again.lastFolder != settings.lastFolder)
        __builtin_trap();
    return 0;
}
