/*
 * Checks for an X display before starting the application, and with none prints a message and
 * exits with 1; otherwise the framework's main creates the application and runs it with the
 * arguments.
 */
#include "app/TonnikaOfflineApplication.h"

#include <cstdio>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

JUCE_CREATE_APPLICATION_DEFINE (TonnikaOfflineApplication)

namespace
{
    // The framework crashes when it finds no screen, so look for one first.
    bool displayAvailable()
    {
       #if JUCE_LINUX
        // A null name opens the display that DISPLAY names; it is closed at once, since this is
        // only a probe.
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        XCloseDisplay (display);
       #endif
        return true;
    }
}

int main (int argc, char* argv[])
{
    if (! displayAvailable())
    {
        std::fprintf (stderr, "Tonnika Offline: no display found; it needs a graphical desktop (is DISPLAY set?).\n");
        return 1;
    }

    // Must be set before main, which creates the application through this factory.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
