#include "ReportTestSupport.h"

#include "reports/FileManager.h"
#include "support/TestAudio.h"

#include <cstdlib>

namespace
{
    // PATH holding only the given folders for the life of the object.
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

    // A scratch folder with programs in its "bin" that write each argument they were given on a
    // line of its own into "<name>.txt" and end with the given status; given `waitFor`, they first
    // wait until that file is there (at most 30 s).
    struct FakePrograms
    {
        void add (const juce::String& name, int status, const juce::File& waitFor = {})
        {
            bin.createDirectory();
            const auto program = bin.getChildFile (name);
            const auto log = logOf (name);
            const auto part = log.getFullPathName() + ".part";
            const auto wait = waitFor == juce::File() ? juce::String()
                            : "i=0; while [ ! -e \"" + waitFor.getFullPathName()
                                  + "\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n";
            program.replaceWithText ("#!/bin/sh\n" + wait + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + part
                                     + "\"\nmv \"" + part + "\" \"" + log.getFullPathName() + "\"\nexit "
                                     + juce::String (status) + "\n", false, false, "\n");
            program.setExecutePermission (true);
        }

        juce::File logOf (const juce::String& name) const { return scratch.getFile (name + ".txt"); }

        testaudio::TempFolder scratch;
        juce::File bin = scratch.getFile ("bin");
    };

    // A folder name a shell would act on: a command substitution, quotes, a semicolon.
    juce::File hostileReport (const testaudio::TempFolder& scratch)
    {
        const auto folder = scratch.getFile ("Docs $(touch pwned) \"quoted\" 'single'; `touch pwned2`");
        EXPECT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("Tonnika Offline Full report 2026-03-14 094107.png");
        EXPECT_TRUE (file.replaceWithText ("picture"));
        return file;
    }
}

// The file manager is asked over the session bus to show the file selected, with its URI; the
// folder opener follows only when that call fails. Both as argument lists: nothing in a path can
// act as a command or leave the quoted URI.
TEST (FileManager, AsksTheFileManagerToSelectTheFileAndFallsBackToOpeningItsFolder)
{
    FakePrograms fake;
    fake.add ("gdbus", 0);
    fake.add ("xdg-open", 0);
    const auto file = hostileReport (fake.scratch);

    ScopedPath path (fake.bin.getFullPathName());
    std::vector<juce::StringArray> launched;
    const auto launcher = [&] (const std::vector<juce::StringArray>& commands) { launched = commands; };

    EXPECT_EQ (filemanager::revealToUser (file, launcher), filemanager::Asked::showItem);
    ASSERT_EQ (launched.size(), 2u);
    const auto uri = filemanager::fileUri (file);
    const juce::StringArray showItem { fake.bin.getChildFile ("gdbus").getFullPathName(), "call", "--session",
                                       "--timeout", "10", "--dest", "org.freedesktop.FileManager1",
                                       "--object-path", "/org/freedesktop/FileManager1",
                                       "--method", "org.freedesktop.FileManager1.ShowItems",
                                       "['" + uri + "']", juce::String() };
    const juce::StringArray openFolder { fake.bin.getChildFile ("xdg-open").getFullPathName(),
                                         file.getParentDirectory().getFullPathName() };
    EXPECT_EQ (launched[0], showItem);
    EXPECT_EQ (launched[1], openFolder);

    // The URI: percent-encoded, nothing that could end the quotes, and it names the file exactly.
    EXPECT_TRUE (uri.startsWith ("file:///"));
    EXPECT_TRUE (uri.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/:%")) << uri;
    EXPECT_EQ (juce::URL::removeEscapeChars (uri.fromFirstOccurrenceOf ("file://", false, false)), file.getFullPathName());

    // Without gdbus the folder is opened; without either nothing is started.
    fake.bin.getChildFile ("gdbus").deleteFile();
    EXPECT_EQ (filemanager::revealToUser (file, launcher), filemanager::Asked::openFolder);
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0][0], fake.bin.getChildFile ("xdg-open").getFullPathName());
    fake.bin.getChildFile ("xdg-open").deleteFile();
    launched.clear();
    EXPECT_EQ (filemanager::revealToUser (file, launcher), filemanager::Asked::nothing);
    EXPECT_TRUE (launched.empty());
}

// The real detached launch: the bus call runs first; when it fails (no file manager on the bus) the
// folder is opened; every argument arrives untouched, and nothing is waited for.
TEST (FileManager, TheDetachedCallsRunInTurnWithTheirArgumentsUntouched)
{
    for (const auto busAnswers : { false, true })
    {
        SCOPED_TRACE (busAnswers ? "the file manager answers" : "no file manager on the bus");
        FakePrograms fake;
        fake.add ("gdbus", busAnswers ? 0 : 1);
        fake.add ("xdg-open", 0);
        const auto file = hostileReport (fake.scratch);
        {
            ScopedPath path (fake.bin.getFullPathName() + ":/usr/bin:/bin");
            filemanager::revealToUser (file);
        }

        ASSERT_TRUE (messagepump::pumpUntil ([&] { return fake.logOf ("gdbus").existsAsFile(); }, 10000));
        const auto gdbusArgs = juce::StringArray::fromLines (fake.logOf ("gdbus").loadFileAsString());
        EXPECT_TRUE (gdbusArgs.contains ("['" + filemanager::fileUri (file) + "']"));
        if (busAnswers)
        {
            messagepump::pumpFor (500);
            EXPECT_FALSE (fake.logOf ("xdg-open").exists());
        }
        else
        {
            ASSERT_TRUE (messagepump::pumpUntil ([&] { return fake.logOf ("xdg-open").existsAsFile(); }, 10000));
            EXPECT_EQ (fake.logOf ("xdg-open").loadFileAsString(), file.getParentDirectory().getFullPathName() + "\n");
        }
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());
        EXPECT_FALSE (fake.scratch.getFile ("pwned").exists());
    }
}

// Showing the file waits for nothing: the file manager's call is still running when it returns.
TEST (FileManager, NothingIsWaitedFor)
{
    FakePrograms fake;
    const auto go = fake.scratch.getFile ("go");
    fake.add ("gdbus", 0, go);
    const auto file = fake.scratch.getFile ("report.png");
    ASSERT_TRUE (file.replaceWithText ("picture"));
    {
        ScopedPath path (fake.bin.getFullPathName() + ":/usr/bin:/bin");
        EXPECT_EQ (filemanager::revealToUser (file), filemanager::Asked::showItem);
    }
    EXPECT_FALSE (fake.logOf ("gdbus").exists());   // still waiting for "go"
    ASSERT_TRUE (go.create());
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return fake.logOf ("gdbus").existsAsFile(); }, 10000));
}

TEST (FileManager, AFolderThatIsNotThereIsNotOpened)
{
    FakePrograms fake;
    fake.add ("gdbus", 1);
    fake.add ("xdg-open", 0);

    ScopedPath path (fake.bin.getFullPathName());
    EXPECT_EQ (filemanager::revealToUser (fake.scratch.getFile ("missing/report.png")), filemanager::Asked::nothing);
    messagepump::pumpFor (500);
    EXPECT_FALSE (fake.logOf ("gdbus").exists());
    EXPECT_FALSE (fake.logOf ("xdg-open").exists());
}
