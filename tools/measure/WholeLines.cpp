#include "measure/WholeLines.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace wholelines
{
    namespace
    {
        // Whether a piece is being written, and whether the process is on its way out. The handler and
        // the writer hand the stop over through these two alone, so neither can lose it to the other:
        // the handler records the signal before it looks at the state, the writer leaves the writing
        // state before it looks for a recorded signal.
        enum State { idle, writing, stopping };
        std::atomic<int> state { idle };
        std::atomic<int> pendingSignal { 0 };
        static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

        const int stopSignals[] = { SIGTERM, SIGINT, SIGHUP };

        [[noreturn]] void stopWith (int signalNumber)
        {
            std::signal (signalNumber, SIG_DFL);
            std::raise (signalNumber);   // inside the handler it is delivered as the handler returns
            for (;;)
                pause();
        }

        void onStopSignal (int signalNumber)
        {
            pendingSignal.store (signalNumber);
            int expected = idle;
            if (state.compare_exchange_strong (expected, stopping))
            {
                // Between pieces: stop now, as without the handler. The handler is left by the default
                // action taking effect, with the signal unblocked again.
                std::signal (signalNumber, SIG_DFL);
                std::raise (signalNumber);
            }
            // While a piece is written the writer stops once it is out; when already stopping, the
            // first signal is on its way.
        }
    }

    void guardAgainstStops()
    {
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        for (auto s : stopSignals)
            sigaction (s, &action, nullptr);
        std::signal (SIGPIPE, SIG_IGN);
    }

    int write (int fd, const char* data, size_t size)
    {
        int expected = idle;
        if (! state.compare_exchange_strong (expected, writing))
            for (;;)
                pause();   // the process is being stopped: nothing more is written

        int error = 0;
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);
            if (written < 0)
            {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            data += written;
            size -= (size_t) written;
        }

        state.store (idle);
        if (const auto signalNumber = pendingSignal.load(); signalNumber != 0)
        {
            state.store (stopping);
            stopWith (signalNumber);
        }
        return error;
    }
}
