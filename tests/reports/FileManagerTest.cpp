#include "ReportTestSupport.h"

#include "reports/FileManager.h"
#include "support/TestAudio.h"

#include <cstdlib>

namespace
{
    // PATH holding only `folder` for the life of the object.
    struct ScopedPath
    {
        explicit ScopedPath (const juce::String& path)
            : saved (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
        {
            setenv ("PATH", path.toRawUTF8(), 1);
        }
        ~ScopedPath() { setenv ("PATH", saved.toRawUTF8(), 1); }
        juce::String saved;
    };

    // A scratch folder with an opener in its "bin" that writes each argument it was given on a
    // line of its own into "opened.txt".
    struct FakeOpener
    {
        FakeOpener()
        {
            bin.createDirectory();
            const auto opener = bin.getChildFile ("xdg-open");
            const auto part = log.getFullPathName() + ".part";
            opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + part
                                    + "\"\nmv \"" + part + "\" \"" + log.getFullPathName() + "\"\n", false, false, "\n");
            opener.setExecutePermission (true);
        }

        testaudio::TempFolder scratch;
        juce::File bin = scratch.getFile ("bin");
        juce::File log = scratch.getFile ("opened.txt");
    };
}

TEST (FileManager, OpensTheFolderWithThePathAsOneArgumentAndNoShell)
{
    FakeOpener fake;
    const auto& [scratch, bin, log] = fake;

    // A folder name a shell would act on: a command substitution, quotes, a semicolon.
    const auto hostile = scratch.getFile ("Docs $(touch pwned) \"quoted\"; `touch pwned2`");
    ASSERT_TRUE (hostile.createDirectory());
    const auto file = hostile.getChildFile ("Tonnika Offline Full report 2026-03-14 094107.png");
    ASSERT_TRUE (file.replaceWithText ("picture"));

    {
        ScopedPath path (bin.getFullPathName() + ":/usr/bin:/bin");
        EXPECT_EQ (filemanager::findOpener(), bin.getChildFile ("xdg-open"));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        filemanager::revealToUser (file);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    }

    ASSERT_TRUE (messagepump::pumpUntil ([&] { return log.existsAsFile(); }, 10000));
    EXPECT_EQ (log.loadFileAsString(), hostile.getFullPathName() + "\n");
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());
    EXPECT_FALSE (scratch.getFile ("pwned").exists());
}

TEST (FileManager, WithoutAnOpenerNothingHappensAndNothingWaits)
{
    testaudio::TempFolder scratch;
    const auto file = scratch.getFile ("report.txt");
    ASSERT_TRUE (file.replaceWithText ("text"));

    ScopedPath path (scratch.getFile ("empty-bin").getFullPathName() + "::relative/bin");
    EXPECT_EQ (filemanager::findOpener(), juce::File());
    const auto start = juce::Time::getMillisecondCounterHiRes();
    filemanager::revealToUser (file);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 500.0);
}

TEST (FileManager, AFolderThatIsNotThereIsNotOpened)
{
    FakeOpener fake;
    const auto& [scratch, bin, log] = fake;

    ScopedPath path (bin.getFullPathName());
    filemanager::revealToUser (scratch.getFile ("missing/report.png"));
    messagepump::pumpFor (500);
    EXPECT_FALSE (log.exists());
}
