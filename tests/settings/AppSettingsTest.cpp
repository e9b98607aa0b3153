/*
 * Tests the settings type end to end. Load must turn any file text, missing file or unreadable
 * path into a full set of values, with a target of -14, a threshold of -0.3 and an empty folder
 * filling anything absent or unusable, and it must never rewrite the file. Save must write one
 * fixed CR LF JSON layout, replace the file whole, and report failure without touching the old
 * file. Helpers give each test a fresh temporary folder and restore environment variables. When
 * running as root, they drop the file-override capabilities so that permission tests still mean
 * something.
 */
#include "settings/AppSettings.h"

#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
    // A fresh folder per test, standing in for the user's application-data folder.
    struct TempFolder
    {
        // The folder member is initialised from this one, which works only because scratch is
        // declared first; members are built in declaration order.
        testaudio::TempFolder scratch { "tonnika-settings-test" };
        juce::File folder = scratch.get();
    };

    // Permission checks do not apply to root, and the tests may run as root (in a container).
    // Dropping the file-override capabilities from this thread's effective set makes the
    // kernel check permissions again until the scope ends.
    class ScopedPermissionChecks
    {
    public:
        // For a non-root user the kernel already checks permissions, so nothing is changed and
        // dropped stays false, leaving the destructor nothing to restore.
        ScopedPermissionChecks()
        {
            if (geteuid() != 0)
                return;

            // With version 3, capget fills both 32-bit data words. If it fails there is nothing
            // known to restore, so the scope stays inert.
            if (syscall (SYS_capget, &header, saved) != 0)
                return;

            // Both words are copied, but bits are cleared only in the first, because all three
            // capabilities have numbers below 32 and so live in word 0.
            __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
            const auto mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            // Only the effective set is reduced. The permitted set keeps these bits, which is what
            // lets the destructor raise them again with capset.
            reduced[0].effective &= ~mask;

            // Records whether capset succeeded, so the destructor restores only a change that
            // really happened.
            dropped = syscall (SYS_capset, &header, reduced) == 0;
        }

        ~ScopedPermissionChecks()
        {
            if (dropped)
                syscall (SYS_capset, &header, saved);
        }

    private:
        // A pid of 0 in the header means the calling thread, so only this thread's capabilities
        // change.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
        bool dropped = false;
    };

    // Probes by trying: access() would answer for root's permitted capabilities, not the effective ones.
    bool canRead (const juce::File& file)
    {
        // True when the stream could open the file; nothing is read from it.
        return juce::FileInputStream (file).openedOk();
    }

    // Creates and then removes a child named probe. Whether creating it succeeds tells the caller
    // whether the folder refuses new entries under the current effective capabilities. The probe
    // is deleted whatever happened.
    bool canCreateIn (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("probe");
        const bool created = probe.create().wasOk();
        probe.deleteFile();
        return created;
    }

    // Loads the whole file into a memory block before turning it into a string, so comparisons see
    // the stored bytes, including CR LF pairs, rather than text split into lines.
    juce::String fileBytes (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block.toString();
    }

    // Sets an environment variable for the scope, restoring the old value afterwards.
    class ScopedEnv
    {
    public:
        // The old value is captured before anything changes. An absent variable leaves previous
        // empty, so the destructor unsets the variable instead of setting it to an empty string.
        // Passing nullopt unsets the variable for the scope.
        ScopedEnv (const char* nameIn, std::optional<juce::String> value) : name (nameIn)
        {
            if (auto* old = std::getenv (name))
                previous = juce::String (old);

            if (value) ::setenv (name, value->toRawUTF8(), 1);
            else       ::unsetenv (name);
        }

        ~ScopedEnv()
        {
            if (previous) ::setenv (name, previous->toRawUTF8(), 1);
            else          ::unsetenv (name);
        }

    private:
        // Only the pointer is kept, so the caller's string must outlive the object; the string
        // literals used here do.
        const char* name;
        std::optional<juce::String> previous;
    };

    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so values that went
    // through text and back still match.
    void expectSettings (const AppSettings& s, double target, double threshold, const juce::String& folder)
    {
        EXPECT_DOUBLE_EQ (s.target, target);
        EXPECT_DOUBLE_EQ (s.threshold, threshold);
        EXPECT_EQ (s.lastFolder, folder);
    }
}

//==============================================================================
struct LoadCase
{
    // Used as the gtest parameter name, so each one must be unique and made only of letters,
    // digits and underscores.
    const char* name;
    const char* text;
    double target, threshold;
    const char* lastFolder;
};

class AppSettingsLoad : public testing::TestWithParam<LoadCase> {};

// Each case writes its text, loads it, and checks both the values and that the file bytes are
// unchanged afterwards. So load never rewrites a file, not even one it could not parse.
TEST_P (AppSettingsLoad, ReadsTheFileTheFrameworkWay)
{
    const auto& c = GetParam();
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");
    ASSERT_TRUE (file.replaceWithText (juce::String::fromUTF8 (c.text)));

    expectSettings (AppSettings::load (file), c.target, c.threshold, juce::String::fromUTF8 (c.lastFolder));
    EXPECT_EQ (fileBytes (file), juce::String::fromUTF8 (c.text)) << "loading must not rewrite the file";
}

// Any text that is not a JSON object gives all the defaults. An absent member keeps its default,
// while a present member of another type is converted: "abc" gives target 0, "-12.5" gives -12.5,
// true gives 1, and null, an array or an object gives 0. The threshold is clamped after
// conversion, so 3 becomes 0 and -9 becomes -6. A number given as lastFolder becomes its text, and
// a leading byte-order mark is skipped.
INSTANTIATE_TEST_SUITE_P (Cases, AppSettingsLoad, testing::Values (
    LoadCase { "empty",           "",                                      -14.0, -0.3, "" },
    LoadCase { "emptyObject",     "{}",                                    -14.0, -0.3, "" },
    LoadCase { "array",           "[ -20, -1 ]",                           -14.0, -0.3, "" },
    LoadCase { "notJson",         "target = -20",                          -14.0, -0.3, "" },
    LoadCase { "truncated",       "{ \"target\": -20, \"threshold\":",     -14.0, -0.3, "" },
    LoadCase { "bareNumber",      "-20",                                   -14.0, -0.3, "" },
    LoadCase { "allMembers",      "{\"target\": -23, \"threshold\": -1.5, \"lastFolder\": \"/home/u/Music\"}",
                                                                           -23.0, -1.5, "/home/u/Music" },
    LoadCase { "otherOrder",      "{\"lastFolder\": \"/a\", \"threshold\": -2, \"target\": -16.5}",
                                                                           -16.5, -2.0, "/a" },
    LoadCase { "letterString",    "{\"target\": \"abc\"}",                   0.0, -0.3, "" },
    LoadCase { "numberString",    "{\"target\": \"-12.5\"}",               -12.5, -0.3, "" },
    LoadCase { "booleans",        "{\"target\": true, \"threshold\": false}", 1.0, 0.0, "" },
    LoadCase { "nullArrayObject", "{\"target\": null, \"threshold\": [1]}",   0.0, 0.0, "" },
    LoadCase { "nestedObject",    "{\"target\": {\"v\": -20}}",               0.0, -0.3, "" },
    // The threshold is kept within -6 ... 0 however the file was written; the target is not limited.
    LoadCase { "thresholdAbove0", "{\"threshold\": 3}",                      -14.0, 0.0, "" },
    LoadCase { "thresholdPlus2",  "{\"threshold\": 2}",                      -14.0, 0.0, "" },
    LoadCase { "thresholdMinus9", "{\"threshold\": -9}",                     -14.0, -6.0, "" },
    LoadCase { "outOfKnobRange",  "{\"target\": -40, \"threshold\": -8}",    -40.0, -6.0, "" },
    LoadCase { "folderNumber",    "{\"lastFolder\": 5}",                    -14.0, -0.3, "5" },
    LoadCase { "unicodeFolder",   "{\"lastFolder\": \"/home/u/M\xc3\xbasica \\\"live\\\"\"}",
                                                                           -14.0, -0.3, "/home/u/M\xc3\xbasica \"live\"" },
    LoadCase { "byteOrderMark",   "\xef\xbb\xbf{\"target\": -18}",           -18.0, -0.3, "" },
    LoadCase { "extraMembers",    "{\"target\": -9, \"colour\": \"red\", \"x\": [[1], {\"y\": 2}]}",
                                                                            -9.0, -0.3, "" }),
    [] (const testing::TestParamInfo<LoadCase>& info) { return std::string (info.param.name); });

// A missing file and a File with no path both give the defaults rather than failing.
TEST (AppSettings, MissingFileOrPathGivesDefaults)
{
    TempFolder temp;
    expectSettings (AppSettings::load (temp.folder.getChildFile ("absent.json")), -14.0, -0.3, "");
    expectSettings (AppSettings::load (juce::File()), -14.0, -0.3, "");
}

// A directory at the file's path reads as defaults. Save refuses to replace it, returning false
// and leaving the directory in place.
TEST (AppSettings, FolderInPlaceOfTheFileGivesDefaultsAndIsLeftAlone)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");
    ASSERT_TRUE (file.createDirectory());

    expectSettings (AppSettings::load (file), -14.0, -0.3, "");
    EXPECT_FALSE (AppSettings {}.save (file));
    EXPECT_TRUE (file.isDirectory());
}

TEST (AppSettings, HugeFileGivesDefaults)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");

    // Valid JSON, but far beyond anything this application writes.
    const auto padding = juce::String::repeatedString (" ", (int) AppSettings::maxFileBytes);
    // The padding alone is maxFileBytes spaces, so the whole text is over the limit. Load gives
    // the defaults even though the -20 and -1 sit in parseable JSON.
    ASSERT_TRUE (file.replaceWithText ("{\"target\": -20," + padding + "\"threshold\": -1}"));

    expectSettings (AppSettings::load (file), -14.0, -0.3, "");
}

// Half a million open brackets stay under the size limit. Load must still return normally with the
// defaults rather than recursing into them.
TEST (AppSettings, DeeplyNestedTextGivesDefaultsWithoutOverflowingTheStack)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");

    // Under the size limit, yet enough nesting to exhaust the stack of a recursive parser.
    ASSERT_TRUE (file.replaceWithText ("{\"target\": -20, \"x\": " + juce::String::repeatedString ("[", 500000)));
    expectSettings (AppSettings::load (file), -14.0, -0.3, "");
    // The framework's parser also takes single-quoted strings, in which a double quote is text.
    ASSERT_TRUE (file.replaceWithText ("{\"target\": -20, \"q\": '\"', \"x\": " + juce::String::repeatedString ("[", 500000)));
    // The single-quoted string holds a double quote. A nesting check that tracked only
    // double-quoted strings would think a string was still open and miss the brackets that follow.
    expectSettings (AppSettings::load (file), -14.0, -0.3, "");

    // Brackets inside strings are text, not nesting.
    const auto brackets = juce::String::repeatedString ("[", 1000);
    // A thousand brackets inside a string must not count as depth: the file is accepted and
    // lastFolder keeps them verbatim.
    ASSERT_TRUE (file.replaceWithText ("{\"target\": -20, \"lastFolder\": \"/x" + brackets + "\"}"));
    expectSettings (AppSettings::load (file), -20.0, -0.3, "/x" + brackets);
}

TEST (AppSettings, UnreadableFileGivesDefaults)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");
    ASSERT_TRUE (file.replaceWithText ("{\"target\": -20}"));
    // Mode 0 removes every permission bit. The capability scope below makes this apply under root
    // too, and the test is skipped if the file can still be opened.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    ScopedPermissionChecks checks;

    if (canRead (file))
        GTEST_SKIP() << "permissions are not enforced for this user";

    expectSettings (AppSettings::load (file), -14.0, -0.3, "");
}

//==============================================================================
TEST (AppSettings, SavesMembersInOrderAsMultiLineJsonWithCrLf)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");

    AppSettings settings;
    settings.target = -23.04;          // not exactly representable: cut at 15 decimal places, not 17 digits
    settings.threshold = 1.0 / 3.0;
    settings.lastFolder = juce::String::fromUTF8 ("C:\\M\xc3\xbasica \"live\"");
    ASSERT_TRUE (settings.save (file));

    // Member order is fixed, with a two-space indent, CR LF between lines and no line ending after
    // the closing brace. The backslash and quote in lastFolder are escaped, non-ASCII stays raw
    // UTF-8, and the three measuring options are written as words.
    EXPECT_EQ (fileBytes (file),
               juce::String::fromUTF8 ("{\r\n"
                                       "  \"target\": -23.039999999999999,\r\n"
                                       "  \"threshold\": 0.333333333333333,\r\n"
                                       "  \"lastFolder\": \"C:\\\\M\xc3\xbasica \\\"live\\\"\",\r\n"
                                       "  \"channels\": \"all\",\r\n"
                                       "  \"monoFiles\": \"mono\",\r\n"
                                       "  \"truePeak\": \"4x\"\r\n"
                                       "}"));

    // A whole number is written with one decimal, -14.0 rather than -14, and an empty folder as an
    // empty string.
    ASSERT_TRUE (AppSettings {}.save (file));
    EXPECT_EQ (fileBytes (file), "{\r\n  \"target\": -14.0,\r\n  \"threshold\": -0.3,\r\n  \"lastFolder\": \"\",\r\n"
                                 "  \"channels\": \"all\",\r\n  \"monoFiles\": \"mono\",\r\n  \"truePeak\": \"4x\"\r\n}");
}

TEST (AppSettings, MeasuringOptionsRoundTripAndFallBackToTheDefaults)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");

    // Each option on its own, and all at once, comes back as it was saved.
    const auto firstTwo = [] (MeasureFileOptions& o) { o.channels = MeasureFileOptions::Channels::firstTwo; };
    const auto dualMono = [] (MeasureFileOptions& o) { o.dualMono = true; };
    const auto precise = [] (MeasureFileOptions& o) { o.preciseInRecord = true; };
    // The first entry is an empty function meaning no change, so the loop also checks that
    // untouched defaults survive a round trip. The last entry applies all three changes together.
    const std::vector<std::function<void (MeasureFileOptions&)>> changes {
        {}, firstTwo, dualMono, precise, [&] (MeasureFileOptions& o) { firstTwo (o); dualMono (o); precise (o); } };
    for (size_t i = 0; i < changes.size(); ++i)
    {
        AppSettings settings;
        // An empty std::function would throw bad_function_call if called, so it is tested against
        // nullptr first.
        if (changes[i] != nullptr)
            changes[i] (settings.measuring);
        ASSERT_TRUE (settings.save (file));
        EXPECT_TRUE (AppSettings::load (file).measuring == settings.measuring) << i;
    }
    // Every pass saves over the same file, so it now holds the all-options case; this pins the
    // word written for each non-default option.
    EXPECT_TRUE (fileBytes (file).contains ("\"channels\": \"first-two\",\r\n  \"monoFiles\": \"dual-mono\",\r\n"
                                            "  \"truePeak\": \"precise\""));

    // Missing, unknown, of another type or in another case: the defaults.
    const auto defaults = AppSettings::defaultMeasuring();
    EXPECT_EQ (defaults.channels, MeasureFileOptions::Channels::all);
    EXPECT_FALSE (defaults.dualMono);
    EXPECT_FALSE (defaults.measuresPrecise());
    // An option value is recognised only as an exact lowercase word. Other words, other letter
    // case, numbers, booleans, null, arrays, objects, and text that is not an object all give the
    // defaults.
    for (auto text : { "{}", "{\"target\": -20}", "[1, 2]", "not json",
                       "{\"channels\": \"some\", \"monoFiles\": \"stereo\", \"truePeak\": \"16x\"}",
                       "{\"channels\": 2, \"monoFiles\": true, \"truePeak\": 1}",
                       "{\"channels\": \"FIRST-TWO\", \"monoFiles\": \"Dual-Mono\", \"truePeak\": \"Precise\"}",
                       "{\"channels\": null, \"monoFiles\": [], \"truePeak\": {}}" })
        EXPECT_TRUE (AppSettings::fromJson (text).measuring == defaults) << text;

    // A file from before the options keeps its other values.
    const auto old = AppSettings::fromJson ("{\"target\": -23, \"threshold\": -1, \"lastFolder\": \"/m\"}");
    // A file without the option members still yields its target, while measuring takes the
    // defaults.
    EXPECT_EQ (old.target, -23.0);
    EXPECT_TRUE (old.measuring == defaults);
}

// For every stored file, load must give finite numbers, and saving those values and loading them
// again must return the same three values.
TEST (AppSettings, FilesFuzzingFoundLoadAndSaveBackUnchanged)
{
    // Each file in regressions/ stopped the fuzzing of the settings once.
    const auto folder = juce::File (TONNIKA_SOURCE_DIR).getChildFile ("tests/settings/regressions");
    // Only files directly in the folder are taken, not those in subfolders. An empty or missing
    // folder fails the test rather than passing with nothing checked.
    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (files.isEmpty()) << folder.getFullPathName();
    TempFolder temp;
    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto settings = AppSettings::load (file);
        EXPECT_TRUE (std::isfinite (settings.target));
        EXPECT_TRUE (std::isfinite (settings.threshold));
        // Each file's values are saved over the same path, which save replaces whole every time.
        const auto again = temp.folder.getChildFile ("TonnikaSettings.json");
        ASSERT_TRUE (settings.save (again));
        expectSettings (AppSettings::load (again), settings.target, settings.threshold, settings.lastFolder);
    }
}

TEST (AppSettings, SavedValuesLoadBackUnchanged)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");

    // Covers both threshold limits, -6 and 0, a target outside the threshold's range, and -16.1,
    // which has no exact binary form. Each is paired with a non-ASCII folder.
    for (auto [target, threshold] : { std::pair { -14.0, -0.3 }, { -40.0, -6.0 }, { -16.1, 0.0 }, { -6.0, -5.9 } })
    {
        AppSettings settings;
        settings.target = target;
        settings.threshold = threshold;
        settings.lastFolder = juce::String::fromUTF8 ("/home/u/\xe9\x9f\xb3\xe6\xa5\xbd");
        ASSERT_TRUE (settings.save (file));

        expectSettings (AppSettings::load (file), target, threshold, settings.lastFolder);
    }
}

TEST (AppSettings, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");

    // A longer old file: the new text must not leave its tail behind.
    ASSERT_TRUE (file.replaceWithText ("{\"target\": -20, \"threshold\": -1, \"lastFolder\": \""
                                       + juce::String::repeatedString ("x", 500) + "\"}"));
    // The old file is longer than the new text, so a write that did not truncate would leave its
    // tail behind.
    ASSERT_TRUE (AppSettings {}.save (file));

    EXPECT_EQ (fileBytes (file), AppSettings {}.toJson());
    // Exactly one entry remains in the folder, so nothing else made during the save was left
    // beside the settings file.
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST (AppSettings, FailedWriteKeepsTheOldFile)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("TonnikaSettings.json");
    const juce::String old ("{\"target\": -20}");
    ASSERT_TRUE (file.replaceWithText (old));

    // A read-only folder refuses any new entry, which the probe below confirms before save is
    // tried.
    ASSERT_TRUE (temp.folder.setReadOnly (true));
    ScopedPermissionChecks checks;

    if (canCreateIn (temp.folder))
        GTEST_SKIP() << "permissions are not enforced for this user";

    AppSettings changed;
    changed.target = -9.0;
    EXPECT_FALSE (changed.save (file));

    // The old bytes are intact and no extra entry appeared, so a failed save changed nothing on
    // disk.
    EXPECT_EQ (fileBytes (file), old);
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST (AppSettings, SaveIntoAMissingFolderFailsSilently)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("absent").getChildFile ("TonnikaSettings.json");

    // Save does not create missing parent folders; it returns false instead, and a File with no
    // path also returns false.
    EXPECT_FALSE (AppSettings {}.save (file));
    EXPECT_FALSE (AppSettings {}.save (juce::File()));
    EXPECT_FALSE (file.exists());
}

//==============================================================================
TEST (AppSettings, SettingsFileCreatesItsFolderUnderTheApplicationDataFolder)
{
    TempFolder temp;
    const auto appData = temp.folder.getChildFile ("deeper").getChildFile ("config");

    // settingsFile creates the missing parent folders, several levels here, but not the file
    // itself. Calling it again returns the same path without failing.
    const auto file = AppSettings::settingsFile (appData);

    EXPECT_EQ (file, appData.getChildFile ("OrvaneAudio").getChildFile ("TonnikaSettings.json"));
    EXPECT_TRUE (file.getParentDirectory().isDirectory());
    EXPECT_FALSE (file.exists());

    // Asking again is harmless.
    EXPECT_EQ (AppSettings::settingsFile (appData), file);
}

TEST (AppSettings, FileInPlaceOfTheFolderIsSilent)
{
    TempFolder temp;
    ASSERT_TRUE (temp.folder.getChildFile ("OrvaneAudio").replaceWithText ("not a folder"));

    // A plain file sits where the settings folder should be. A path still comes back, load gives
    // defaults, save fails, and the blocking file keeps its text.
    const auto file = AppSettings::settingsFile (temp.folder);
    expectSettings (AppSettings::load (file), -14.0, -0.3, "");
    EXPECT_FALSE (AppSettings {}.save (file));
    EXPECT_EQ (temp.folder.getChildFile ("OrvaneAudio").loadFileAsString(), "not a folder");
}

TEST (AppSettings, ReadOnlyFolderKeepsValuesInMemory)
{
    TempFolder temp;
    const auto file = AppSettings::settingsFile (temp.folder);
    // settingsFile has already created the folder, which is now made read-only so save cannot
    // create the file.
    ASSERT_TRUE (file.getParentDirectory().setReadOnly (true));
    ScopedPermissionChecks checks;

    if (canCreateIn (file.getParentDirectory()))
        GTEST_SKIP() << "permissions are not enforced for this user";

    AppSettings settings;
    settings.threshold = -6.0;
    // Save fails, but the value in memory stays -6.0 and no file appears.
    EXPECT_FALSE (settings.save (file));
    EXPECT_DOUBLE_EQ (settings.threshold, -6.0);
    EXPECT_FALSE (file.exists());
}

TEST (AppSettings, DefaultLocationIsTheUsersConfigFolder)
{
    TempFolder temp;
    // HOME points at the temporary folder and XDG_CONFIG_HOME is unset, so the default location
    // falls back to .config under HOME. Both variables are restored when the scopes end.
    ScopedEnv home ("HOME", temp.folder.getFullPathName());
    ScopedEnv xdg ("XDG_CONFIG_HOME", std::nullopt);

    const auto file = AppSettings::settingsFile();
    EXPECT_EQ (file, temp.folder.getChildFile (".config/OrvaneAudio/TonnikaSettings.json"));
    EXPECT_TRUE (file.getParentDirectory().isDirectory());

    // The folder exists but the file does not yet, so load gives the defaults.
    expectSettings (AppSettings::load(), -14.0, -0.3, "");

    AppSettings settings;
    settings.target = -16.0;
    settings.lastFolder = temp.folder.getFullPathName();
    // The save and load that take no argument both use that same default location.
    ASSERT_TRUE (settings.save());
    expectSettings (AppSettings::load(), -16.0, -0.3, temp.folder.getFullPathName());
}
