#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Every test of the program runs with HOME in a folder of its own, removed afterwards: the
    // documents folder and the printouts under it are the test's alone, also when test programs
    // run side by side, and nothing is left in the HOME the program was started with.
    class IsolatedHome : public testing::Environment
    {
    public:
        void SetUp() override
        {
            home = std::make_unique<testaudio::TempFolder>();
            setenv ("HOME", home->get().getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_CONFIG_HOME");
        }

        void TearDown() override { home.reset(); }

    private:
        std::unique_ptr<testaudio::TempFolder> home;
    };

    [[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment (new IsolatedHome);
}
