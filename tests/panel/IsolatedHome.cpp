#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Every panel test runs with HOME in a folder of its own, so nothing here can read or write
    // the real user's settings, music folder or first-run marker.
    class IsolatedHome : public testing::Environment
    {
    public:
        void SetUp() override
        {
            home = std::make_unique<testaudio::TempFolder>();
            setenv ("HOME", home->get().getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_CONFIG_HOME");
            // A returning user: the one-time sign-up offer would cover the panel under test.
            home->get().getChildFile (".config/OrvaneAudio/tonnika.firstrun").create();
        }

        void TearDown() override { home.reset(); }

    private:
        std::unique_ptr<testaudio::TempFolder> home;
    };

    [[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment (new IsolatedHome);
}
