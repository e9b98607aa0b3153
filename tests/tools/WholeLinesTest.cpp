// The measurer's results output: whole pieces whatever stops the run, and failed writes reported.

#include "measure/WholeLines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Runs `body` in a child process (whose exit status is what it returns) with the write end of a
    // pipe; the parent keeps the read end.
    struct Child
    {
        explicit Child (const std::function<int (int writeEnd)>& body)
        {
            int fds[2];
            if (pipe (fds) != 0)
                return;
            pid = fork();
            if (pid == 0)
            {
                close (fds[0]);
                _exit (body (fds[1]));
            }
            close (fds[1]);
            readEnd = fds[0];
        }

        ~Child()
        {
            if (readEnd >= 0)
                close (readEnd);
            if (pid > 0 && status == -1)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        // Reads until `atLeast` bytes have come, or to the end when atLeast is 0.
        std::string read (size_t atLeast = 0)
        {
            std::string got;
            char buffer[65536];
            while (atLeast == 0 || got.size() < atLeast)
            {
                const auto n = ::read (readEnd, buffer, sizeof (buffer));
                if (n <= 0)
                    break;
                got.append (buffer, (size_t) n);
            }
            return got;
        }

        int wait()
        {
            waitpid (pid, &status, 0);
            return status;
        }

        pid_t pid = -1;
        int readEnd = -1;
        int status = -1;
    };

    bool stoppedBy (int status, int signalNumber) { return WIFSIGNALED (status) && WTERMSIG (status) == signalNumber; }
}

TEST (WholeLines, AStopWhileAPieceIsWrittenTakesEffectRightAfterIt)
{
    // A piece far larger than a pipe holds, so the writer is still inside it when the signal comes.
    std::string piece (1 << 20, 'x');
    piece.back() = '\n';

    for (const bool guarded : { true, false })
        for (const int stop : { SIGTERM, SIGINT, SIGHUP })
        {
            SCOPED_TRACE (testing::Message() << (guarded ? "guarded" : "not guarded") << ", signal " << stop);
            Child child ([&] (int out) {
                if (guarded)
                    wholelines::guardAgainstStops();
                wholelines::write (out, piece.data(), piece.size());
                wholelines::write (out, "after\n", 6);
                return 0;
            });

            auto got = child.read (1 << 16);   // the writer is now blocked part way through the piece
            ASSERT_EQ (kill (child.pid, stop), 0);
            got += child.read();
            EXPECT_TRUE (stoppedBy (child.wait(), stop)) << child.status;
            if (guarded)
                EXPECT_EQ (got, piece);   // the whole piece, and nothing after it
            else
                EXPECT_LT (got.size(), piece.size());   // what the guard is for
        }
}

TEST (WholeLines, AStopBetweenPiecesEndsTheProcessAtOnce)
{
    Child child ([&] (int out) {
        wholelines::guardAgainstStops();
        wholelines::write (out, "one\n", 4);
        // Busy, as if measuring, until stopped; a stop that never takes effect ends the child after a
        // minute and fails the test. (Not a blocking read: the thread sanitizer holds a signal back
        // until such a call returns, so the child would wait for ever.)
        for (int i = 0; i < 60000; ++i)
            usleep (1000);
        return 0;
    });

    EXPECT_EQ (child.read (4), "one\n");
    ASSERT_EQ (kill (child.pid, SIGTERM), 0);
    EXPECT_EQ (child.read(), "");
    EXPECT_TRUE (stoppedBy (child.wait(), SIGTERM)) << child.status;
}

TEST (WholeLines, FailedWritesAreReported)
{
    const int full = open ("/dev/full", O_WRONLY);
    ASSERT_GE (full, 0);
    EXPECT_EQ (wholelines::write (full, "line\n", 5), ENOSPC);
    close (full);

    // A reader that went away: an error to report, not a signal that ends the process unseen.
    Child child ([] (int out) {
        wholelines::guardAgainstStops();
        for (;;)   // fills the pipe, then waits for the reader, which goes away
            if (const auto error = wholelines::write (out, "line\n", 5); error != 0)
                return error == EPIPE ? 0 : 1;
    });
    close (child.readEnd);
    child.readEnd = -1;
    const auto status = child.wait();
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
    EXPECT_EQ (WEXITSTATUS (status), 0);
}
