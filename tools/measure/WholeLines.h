#pragma once

#include <cstddef>

// Standard output for results that scripts read while the run goes on and that a scheduler may stop
// at any moment. Each piece (a line) is written in full before the signals that stop a batch run
// (SIGTERM, SIGINT, SIGHUP) take effect: one that arrives while a piece is being written ends the
// process right after it, so a stopped run leaves only whole lines. Elsewhere they end the process at
// once, as they would without this.
namespace wholelines
{
    // Installs the signal handlers, and ignores SIGPIPE so that a reader that went away shows as a
    // failed write (EPIPE) rather than ending the process without a word. Call before any thread starts.
    void guardAgainstStops();

    // Writes all `size` bytes to `fd`, retrying short and interrupted writes. Returns 0, or the errno of
    // the write that failed (ENOSPC on a full disk, EPIPE when the reader closed its end).
    int write (int fd, const char* data, size_t size);
}
