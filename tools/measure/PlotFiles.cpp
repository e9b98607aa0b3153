/*
 * Writes a plot's bytes under a new PNG name in a folder, taking the input's file name without its
 * extension as the stem. Each candidate is opened with O_EXCL, so an existing file is never
 * overwritten. A taken name moves on to the next number. Other open errors, write errors and close
 * errors are returned as text, and a failed write removes its partial file.
 */
#include "measure/PlotFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plotfiles
{
    juce::Result writeNew (const juce::File& folder, const juce::String& inputPath, const juce::MemoryBlock& data,
                           juce::File& written)
    {
        // The part after the last slash. The extension is cut, except from a name that starts with
        // a dot.
        auto stem = inputPath.fromLastOccurrenceOf ("/", false, false);
        if (stem.containsChar ('.') && ! stem.startsWithChar ('.'))
            stem = stem.upToLastOccurrenceOf (".", false, false);

        // n = 1 is the plain stem, then stem-2, stem-3, and so on up to 99999.
        for (int n = 1; n < 100000; ++n)
        {
            const auto file = folder.getChildFile (stem + (n > 1 ? "-" + juce::String (n) : juce::String()) + ".png");
            // Made exclusively: a name another run takes meanwhile is passed over, not written over.
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
            {
                // Only an existing name moves on; any other open failure ends the search.
                if (errno == EEXIST)
                    continue;
                return juce::Result::fail (juce::String (std::strerror (errno)));
            }
            auto left = data.getSize();
            auto* p = static_cast<const char*> (data.getData());
            int error = 0;
            while (left > 0)
            {
                const auto n = ::write (fd, p, left);
                // An interrupted write is retried; a write of 0 bytes is reported as a full disk.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                {
                    error = n < 0 ? errno : ENOSPC;
                    break;
                }
                p += n;
                left -= (size_t) n;
            }
            // A close failure is reported only when the writes succeeded; an earlier error is
            // kept.
            if (::close (fd) != 0 && error == 0)
                error = errno;
            if (error != 0)
            {
                file.deleteFile();   // no half picture under the name
                return juce::Result::fail (juce::String (std::strerror (error)));
            }
            written = file;
            return juce::Result::ok();
        }
        return juce::Result::fail ("no free name");
    }
}
