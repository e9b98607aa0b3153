// The Debian package made from the Release build with CPack, and the tree `cmake --install` makes:
// what they hold, what Debian's validators say of them, and that the installed programs run, the
// application started the way a desktop starts it from its menu entry.

#include "support/MessagePump.h"
#include "support/PrivateDisplay.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace
{
    struct Run
    {
        int status = -1;
        juce::String output;   // standard output and errors together
    };

    // Runs a program with HOME and the temporary folder in folders of `home` (lintian keeps a folder in
    // HOME and leaves a file in the temporary folder) and waits for it. A program that starts another
    // one that outlives it is run without its output: the other one would hold the output open.
    enum class Output { wanted, dropped };
    Run run (const juce::File& home, const juce::StringArray& command, Output output = Output::wanted)
    {
        const auto temporary = home.getChildFile ("tmp");
        temporary.createDirectory();
        juce::StringArray args { "env", "HOME=" + home.getFullPathName(), "TMPDIR=" + temporary.getFullPathName() };
        args.addArray (command);
        juce::ChildProcess process;
        Run result;
        const auto wanted = output == Output::wanted;
        if (! process.start (args, wanted ? juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr : 0))
            return result;
        if (wanted)
            result.output = process.readAllProcessOutput();
        const int timeoutMs = 300000;
        if (process.waitForProcessToFinish (timeoutMs))
            result.status = (int) process.getExitCode();
        return result;
    }

    bool installed (const char* program) { return privatedisplay::installed (program); }

    // The one desktop entry under `share`: the application's id is its name.
    juce::String applicationId (const juce::File& share)
    {
        const auto entries = share.getChildFile ("applications").findChildFiles (juce::File::findFiles, false, "*.desktop");
        return entries.size() == 1 ? entries[0].getFileNameWithoutExtension() : juce::String();
    }

    // A PNG's width and height from its header.
    std::pair<int, int> pngSize (const juce::File& png)
    {
        juce::MemoryBlock data;
        if (! png.loadFileAsData (data) || data.getSize() < 24)
            return {};
        const auto* b = static_cast<const juce::uint8*> (data.getData());
        auto bigEndian = [b] (int at) { return (int) juce::ByteOrder::bigEndianInt (b + at); };
        return { bigEndian (16), bigEndian (20) };
    }

    const int iconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

    // What both the package and the installed tree hold under `usr`: the two programs, the menu
    // entry, the icon as SVG and at each PNG size, the metainfo and a manual page for each program.
    void expectTheInstalledFiles (const juce::File& usr)
    {
        for (auto program : { "bin/tonnika-offline", "bin/tonnika-measure" })
        {
            EXPECT_TRUE (usr.getChildFile (program).existsAsFile()) << program;
            EXPECT_EQ (access (usr.getChildFile (program).getFullPathName().toRawUTF8(), X_OK), 0) << program;
        }
        const auto share = usr.getChildFile ("share");
        const auto id = applicationId (share);
        ASSERT_TRUE (id.isNotEmpty()) << "no single desktop entry in " << share.getFullPathName();
        for (auto path : { "metainfo/" + id + ".metainfo.xml", "icons/hicolor/scalable/apps/" + id + ".svg",
                           juce::String ("man/man1/tonnika-offline.1.gz"), juce::String ("man/man1/tonnika-measure.1.gz") })
            EXPECT_TRUE (share.getChildFile (path).existsAsFile()) << path;
        for (auto size : iconSizes)
        {
            const auto png = share.getChildFile ("icons/hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps/" + id + ".png");
            EXPECT_EQ (pngSize (png), std::make_pair (size, size)) << png.getFullPathName();
        }

        // The measurer's results schema where its --help says it is, the same as it prints.
        const auto schema = share.getChildFile ("tonnika-offline/tonnika-measure-results.schema.json");
        EXPECT_TRUE (juce::JSON::parse (schema.loadFileAsString())["$defs"]["file"].isObject()) << schema.getFullPathName();
        EXPECT_EQ (schema.loadFileAsString(),
                   juce::File (TONNIKA_SOURCE_DIR "/packaging/tonnika-measure-results.schema.json").loadFileAsString());

        // The menu entry opens audio files with the application.
        const auto entry = share.getChildFile ("applications/" + id + ".desktop").loadFileAsString();
        EXPECT_TRUE (entry.contains ("\nExec=tonnika-offline %F\n")) << entry;
        EXPECT_TRUE (entry.contains ("\nCategories=AudioVideo;Audio;\n")) << entry;
        for (auto type : { "audio/x-wav;", "audio/flac;", "audio/mpeg;", "audio/ogg;", "audio/x-aiff;" })
            EXPECT_TRUE (entry.fromFirstOccurrenceOf ("\nMimeType=", false, false).upToFirstOccurrenceOf ("\n", false, false).contains (type))
                << type;
    }
}

TEST (Package, HoldsBothProgramsAndTheirDesktopFilesAndPassesTheValidators)
{
    for (auto tool : { "dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli", "lintian" })
        if (! installed (tool))
            GTEST_SKIP() << tool << " is missing (scripts/setup.sh installs it)";

    testaudio::TempFolder temp;
    const auto home = temp.getFile ("home"), out = temp.getFile ("out"), root = temp.getFile ("root");
    ASSERT_TRUE (home.createDirectory());

    const auto made = run (home, { CMAKE_CPACK, "-G", "DEB", "--config", TONNIKA_BINARY_DIR "/CPackConfig.cmake",
                                   "-B", out.getFullPathName() });
    ASSERT_EQ (made.status, 0) << made.output;
    const auto debs = out.findChildFiles (juce::File::findFiles, false, "*.deb");
    ASSERT_EQ (debs.size(), 1) << made.output;
    const auto deb = debs[0].getFullPathName();
    EXPECT_TRUE (debs[0].getFileName().startsWith ("tonnika-offline_")) << deb;

    // Everything under /usr, no library of its own: the libraries come from Debian.
    const auto listing = run (home, { "dpkg-deb", "--contents", deb });
    ASSERT_EQ (listing.status, 0) << listing.output;
    for (auto line : juce::StringArray::fromLines (listing.output.trim()))
    {
        const auto path = line.fromFirstOccurrenceOf (" ./", false, false);
        EXPECT_TRUE (path.startsWith ("usr/")) << line;
        EXPECT_FALSE (path.contains (".so")) << "a bundled library: " << line;
    }
    std::cout << "package " << debs[0].getFileName() << ":\n" << listing.output;

    ASSERT_EQ (run (home, { "dpkg-deb", "-x", deb, root.getFullPathName() }).status, 0);
    expectTheInstalledFiles (root.getChildFile ("usr"));
    const auto doc = root.getChildFile ("usr/share/doc/tonnika-offline");
    EXPECT_TRUE (doc.getChildFile ("copyright").existsAsFile());
    EXPECT_TRUE (doc.getChildFile ("changelog.gz").existsAsFile());

    // The measurer's manual page is made from its --help, so it has every option.
    const auto page = run (home, { "zcat", root.getChildFile ("usr/share/man/man1/tonnika-measure.1.gz").getFullPathName() });
    for (auto text : { ".SH SYNOPSIS", ".SH EXIT STATUS", "\\-\\-jsonl", "\\-\\-files-from", "\\-\\-skip-done" })
        EXPECT_TRUE (page.output.contains (text)) << text;

    // Dependencies worked out from the binaries, and the X11 libraries the framework opens itself.
    const auto depends = run (home, { "dpkg-deb", "--field", deb, "Depends" });
    for (auto package : { "libc6", "libstdc++6", "libavcodec", "libflac", "libcurl", "libx11-6", "libxrandr2", "libxext6" })
        EXPECT_TRUE (depends.output.contains (package)) << package << " missing from: " << depends.output;

    const auto share = root.getChildFile ("usr/share");
    const auto id = applicationId (share);
    const auto desktop = run (home, { "desktop-file-validate", share.getChildFile ("applications/" + id + ".desktop").getFullPathName() });
    EXPECT_EQ (desktop.status, 0) << desktop.output;
    EXPECT_TRUE (desktop.output.trim().isEmpty()) << desktop.output;
    const auto metainfo = run (home, { "appstreamcli", "validate", "--no-net", "--no-color",
                                       share.getChildFile ("metainfo/" + id + ".metainfo.xml").getFullPathName() });
    EXPECT_EQ (metainfo.status, 0) << metainfo.output;
    EXPECT_TRUE (metainfo.output.contains ("Validation was successful")) << metainfo.output;
    const auto lint = run (home, { "lintian", "--fail-on", "error,warning", deb });
    EXPECT_EQ (lint.status, 0) << lint.output;
    for (auto line : juce::StringArray::fromLines (lint.output))
        EXPECT_FALSE (line.startsWith ("E:") || line.startsWith ("W:")) << line;
    std::cout << "desktop-file-validate: " << desktop.output << "appstreamcli validate --no-net:\n" << metainfo.output
              << "lintian:\n" << lint.output;
}

TEST (Package, InstalledTreeRunsAndStartsFromItsMenuEntry)
{
    testaudio::TempFolder temp;
    const auto home = temp.getFile ("home"), usr = temp.getFile ("prefix/usr");
    ASSERT_TRUE (home.createDirectory());
    const auto installedTree = run (home, { CMAKE_COMMAND, "--install", TONNIKA_BINARY_DIR, "--prefix", usr.getFullPathName() });
    ASSERT_EQ (installedTree.status, 0) << installedTree.output;
    expectTheInstalledFiles (usr);

    const auto version = run (home, { usr.getChildFile ("bin/tonnika-measure").getFullPathName(), "--version" });
    EXPECT_EQ (version.status, 0);
    EXPECT_TRUE (version.output.startsWith ("tonnika-measure ")) << version.output;

    // The application, started from its menu entry's Exec line as a desktop starts it ("Open with"
    // on one file), with the installed programs first on the PATH: the file is queued as LOAD
    // queues one, which makes its folder the last folder.
    if (! installed ("gio") || ! installed ("Xvfb") || ! installed ("xdotool"))
        GTEST_SKIP() << "needs gio, Xvfb and xdotool";
    const auto music = temp.getFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    testaudio::Channels ch (2);
    testaudio::appendSine (ch, 44100, 0.5, 440.0, 0.3);
    ASSERT_TRUE (testaudio::writeWav (music.getChildFile ("opened with.wav"), ch, 44100, 16));

    privatedisplay::PrivateDisplay display;
    ASSERT_TRUE (display.getName().isNotEmpty());
    ASSERT_TRUE (home.getChildFile (".config/OrvaneAudio/tonnika.firstrun").create());
    const auto entry = usr.getChildFile ("share/applications/" + applicationId (usr.getChildFile ("share")) + ".desktop");
    const auto path = usr.getChildFile ("bin").getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    const auto launched = run (home, { "env", "-u", "XDG_CONFIG_HOME", "DISPLAY=" + display.getName(), "PATH=" + path,
                                       "gio", "launch", entry.getFullPathName(), music.getChildFile ("opened with.wav").getFullPathName() },
                         Output::dropped);
    EXPECT_EQ (launched.status, 0);

    const auto window = display.waitForWindow ("^Tonnika Offline$");
    ASSERT_TRUE (window.isNotEmpty()) << "no window from the menu entry";
    const auto pid = display.run ({ "xdotool", "getwindowpid", window }).getIntValue();
    ASSERT_GT (pid, 0);
    struct EndOnExit { int pid; ~EndOnExit() { kill (pid, SIGKILL); } } endApp { pid };
    EXPECT_TRUE (juce::File ("/proc/" + juce::String (pid) + "/exe").getLinkedTarget() == usr.getChildFile ("bin/tonnika-offline"));

    const auto settings = home.getChildFile (".config/OrvaneAudio/TonnikaSettings.json");
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return juce::JSON::parse (settings)["lastFolder"].toString() == music.getFullPathName(); },
                                         60000))
        << settings.loadFileAsString();
}
