#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <dlfcn.h>

namespace
{
    // The framework installs its forgiving X error handler only in a standalone application. In a
    // test program Xlib's default handler would end the process at the first harmless error, such
    // as the BadAtom a window raises under Xvfb when no window manager has made its atoms.
    void forgiveXErrors()
    {
        juce::Desktop::getInstance(); // opens the display

        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }
}
#endif

// GUI tests run on the process's main thread, which is the message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
   #if JUCE_LINUX
    forgiveXErrors();
   #endif
    return RUN_ALL_TESTS();
}
