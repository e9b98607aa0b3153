// The settings file, read as the application reads it at start, and written back.
#include "ScratchFile.h"

#include "settings/AppSettings.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto settings = AppSettings::load (ScratchFile::write ("TonnikaSettings.json", data, size));
    // What was read is written and read again unchanged, as the next start would: to the last bit
    // for any figure the window sets, to 15 significant digits (what the file keeps) for a figure
    // only a hand-written file holds.
    const auto again = AppSettings::fromJson (settings.toJson());
    const auto same = [] (double a, double b)
    {
        return a == b || (std::isnan (a) && std::isnan (b)) || ((std::abs (a) >= 1.0e6 || std::abs (a) <= 1.0e-5) && std::abs (a - b) <= 1.0e-14 * std::abs (a));
    };
    if (! same (again.target, settings.target) || ! same (again.threshold, settings.threshold)
        || again.lastFolder != settings.lastFolder)
        __builtin_trap();
    return 0;
}
