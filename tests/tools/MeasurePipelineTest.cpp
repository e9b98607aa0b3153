// tonnika-measure in batch pipelines: JSON Lines as results are ready, file lists, resuming a run that
// was stopped, failed writes, and the README's recipe for GNU parallel.
//
// A "slow file" here is a FIFO named like an audio file: reading it waits until the test lets it go
// (and then finds it empty, so its result is a file that could not be read). That makes "still being
// measured" a state the test holds, rather than a matter of timing.

#include "measure/DoneResults.h"
#include "support/ChildArguments.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    bool pollUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;;)
        {
            if (condition())
                return true;
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (10);
        }
    }

    // The measurer as a process of its own, run in `folder`, with standard input read from `in`,
    // results written to `out` (or to the descriptor `outFd`) and messages to "stderr.txt".
    class Measurer
    {
    public:
        Measurer (const juce::File& folder, const juce::StringArray& args, const juce::String& out,
                  const juce::String& in = "/dev/null", int outFd = -1)
            : errors (folder.getChildFile ("stderr.txt"))
        {
            const ChildArguments command (TONNIKA_BINARY_DIR "/tonnika-measure", args);
            const auto dir = folder.getFullPathName().toStdString(), inPath = in.toStdString(),
                       outPath = out.toStdString(), errPath = errors.getFullPathName().toStdString();

            pid = fork();
            if (pid == 0)
            {
                if (chdir (dir.c_str()) != 0)
                    _exit (126);
                const int inFd = open (inPath.c_str(), O_RDONLY);
                const int resultsFd = outFd >= 0 ? outFd : open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int errFd = open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (inFd < 0 || resultsFd < 0 || errFd < 0)
                    _exit (126);
                dup2 (inFd, 0);
                dup2 (resultsFd, 1);
                dup2 (errFd, 2);
                execv (command.program(), command.argv());
                _exit (127);
            }
        }

        ~Measurer()
        {
            if (pid > 0 && status == -1)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        bool isRunning()
        {
            int ended = 0;
            if (status == -1 && waitpid (pid, &ended, WNOHANG) == pid)
                status = ended;
            return status == -1;
        }

        // The wait status once the process has ended (-1 if it did not within a minute).
        int wait()
        {
            pollUntil ([this] { return ! isRunning(); });
            return status;
        }

        // The exit status, or -1 when it did not exit by itself.
        int exitStatus()
        {
            const auto s = wait();
            return s != -1 && WIFEXITED (s) ? WEXITSTATUS (s) : -1;
        }

        juce::String messages() const { return errors.loadFileAsString(); }

        pid_t pid = -1;

    private:
        juce::File errors;
        int status = -1;
    };

    // A FIFO named like an audio file: the measurer's reading of it waits until the test lets it go.
    class SlowFile
    {
    public:
        explicit SlowFile (const juce::File& f) : file (f)
        {
            file.deleteFile();
            made = mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
        }

        ~SlowFile() { release(); }

        // Waits until the measurer is reading this file, and holds it there.
        bool waitUntilRead()
        {
            // Opening a FIFO for writing without blocking fails while nobody has it open for reading.
            return made && pollUntil ([this] {
                       writer = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                       return writer >= 0;
                   });
        }

        // Lets the reading go on: the file ends at once.
        void release()
        {
            if (writer >= 0)
                close (writer);
            writer = -1;
        }

    private:
        juce::File file;
        bool made = false;
        int writer = -1;
    };

    // The whole lines of a JSON Lines file; a line that is not whole fails the test.
    juce::StringArray wholeLines (const juce::File& file)
    {
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.isEmpty() || text.endsWithChar ('\n')) << "a line was cut off:\n" << text;
        auto lines = juce::StringArray::fromTokens (text, "\n", "");
        lines.removeEmptyStrings (false);
        return lines;
    }

    juce::StringArray pathsIn (const juce::StringArray& lines)
    {
        juce::StringArray paths;
        for (auto& line : lines)
        {
            const auto path = DoneResults::pathOfLine (line.toStdString());
            EXPECT_TRUE (path.has_value()) << "not a result line: " << line;
            paths.add (path.value_or ("?"));
        }
        return paths;
    }

    class MeasurePipeline : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (auto name : { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "sub/b c.wav" })
                writeTone (name, 300.0);
        }

        void writeTone (const juce::String& name, double frequency)
        {
            testaudio::Channels ch (2);
            testaudio::appendSine (ch, 8000, 0.3, frequency, 0.25);
            temp.getFile (name).getParentDirectory().createDirectory();
            ASSERT_TRUE (testaudio::writeWav (temp.getFile (name), ch, 8000, 16));
        }

        juce::File file (const juce::String& name) const { return temp.getFile (name); }

        testaudio::TempFolder temp;
    };
}

TEST_F (MeasurePipeline, JsonLinesComeInInputOrderEachFlushedWhenReady)
{
    SlowFile first (file ("first.wav")), second (file ("second.wav")), third (file ("third.wav"));
    Measurer run (temp.get(), { "--jsonl", "--jobs", "2", "first.wav", "second.wav", "third.wav", "d.wav" }, "out.jsonl");

    ASSERT_TRUE (first.waitUntilRead() && second.waitUntilRead()) << run.messages();
    second.release();
    // The second worker has finished the second file once it is reading the third; its line must
    // still wait for the first file's.
    ASSERT_TRUE (third.waitUntilRead());
    EXPECT_EQ (file ("out.jsonl").getSize(), 0);

    first.release();
    ASSERT_TRUE (pollUntil ([&] { return wholeLines (file ("out.jsonl")).size() >= 2; }));
    // Both lines are on disk while the run is still waiting for the third file: each was flushed.
    EXPECT_TRUE (run.isRunning());
    EXPECT_EQ (pathsIn (wholeLines (file ("out.jsonl"))), juce::StringArray ({ "first.wav", "second.wav" }));

    third.release();
    EXPECT_EQ (run.exitStatus(), 1) << run.messages();   // the slow files turned out empty
    const auto lines = wholeLines (file ("out.jsonl"));
    EXPECT_EQ (pathsIn (lines), juce::StringArray ({ "first.wav", "second.wav", "third.wav", "d.wav" }));
    EXPECT_TRUE ((bool) juce::JSON::parse (lines[3])["measured"]) << lines[3];
    EXPECT_FALSE ((bool) juce::JSON::parse (lines[0])["measured"]);
}

TEST_F (MeasurePipeline, StoppedWithSigtermThenResumedMeasuresEveryFileOnce)
{
    const juce::StringArray all { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav" };
    juce::StringArray args { "--jsonl", "--jobs", "2" };
    args.addArray (all);
    {
        SlowFile slow (file ("c.wav"));
        Measurer run (temp.get(), args, "first.jsonl");
        ASSERT_TRUE (slow.waitUntilRead()) << run.messages();
        ASSERT_TRUE (pollUntil ([&] { return wholeLines (file ("first.jsonl")).size() >= 2; }));
        ASSERT_EQ (kill (run.pid, SIGTERM), 0);
        const auto status = run.wait();
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << status;
    }
    EXPECT_EQ (pathsIn (wholeLines (file ("first.jsonl"))), juce::StringArray ({ "a.wav", "b.wav" }));

    // The slow file is an ordinary one the second time.
    writeTone ("c.wav", 500.0);
    args.insert (0, "first.jsonl");
    args.insert (0, "--skip-done");
    Measurer again (temp.get(), args, "second.jsonl");
    EXPECT_EQ (again.exitStatus(), 0) << again.messages();
    EXPECT_TRUE (again.messages().contains ("2 of 5 files already measured; measuring 3")) << again.messages();

    auto both = pathsIn (wholeLines (file ("first.jsonl")));
    both.addArray (pathsIn (wholeLines (file ("second.jsonl"))));
    both.sort (false);
    EXPECT_EQ (both, all);
    std::cout << "stopped run: " << wholeLines (file ("first.jsonl")).size() << " lines, resumed run: "
              << wholeLines (file ("second.jsonl")).size() << " lines, " << all.size() << " files\n";
}

TEST_F (MeasurePipeline, SkipDoneReadsAFolderOfPartsUpToADamagedLine)
{
    // Two workers' parts of an earlier run, one of them cut off mid-line by a crash.
    ASSERT_TRUE (file ("parts").createDirectory());
    Measurer first (temp.get(), { "--jsonl", "a.wav", "b.wav" }, "parts/one.jsonl");
    Measurer second (temp.get(), { "--jsonl", "c.wav", "d.wav" }, "parts/two.jsonl");
    ASSERT_EQ (first.exitStatus(), 0);
    ASSERT_EQ (second.exitStatus(), 0);
    const auto two = file ("parts/two.jsonl").loadFileAsString();
    ASSERT_TRUE (file ("parts/two.jsonl").replaceWithText (two.substring (0, two.indexOf ("\n") + 40), false, false, "\n"));
    ASSERT_TRUE (file ("parts/notes.txt").replaceWithText ("not results, and not read"));

    Measurer resumed (temp.get(), { "--jsonl", "--skip-done", "parts", "a.wav", "b.wav", "c.wav", "d.wav", "e.wav" }, "rest.jsonl");
    EXPECT_EQ (resumed.exitStatus(), 0) << resumed.messages();
    EXPECT_EQ (pathsIn (wholeLines (file ("rest.jsonl"))), juce::StringArray ({ "d.wav", "e.wav" }));
    EXPECT_TRUE (resumed.messages().contains ("two.jsonl line 2 is cut off")) << resumed.messages();

    Measurer missing (temp.get(), { "--jsonl", "--skip-done", "nothing.jsonl", "a.wav" }, "none.jsonl");
    EXPECT_EQ (missing.exitStatus(), 2);
    EXPECT_TRUE (missing.messages().contains ("cannot read the earlier results nothing.jsonl")) << missing.messages();
}

TEST_F (MeasurePipeline, FilesFromAListOrStandardInput)
{
    const juce::StringArray expected { "a.wav", "sub/b c.wav", "missing.wav" };
    struct Case { const char* what; std::string list; juce::StringArray args; };
    const Case cases[] = {
        { "NUL-separated on standard input", std::string ("a.wav\0sub/b c.wav\0\0missing.wav\0", 31),
          { "--jsonl", "-0", "--files-from", "-" } },
        { "CR LF and empty lines on standard input", "a.wav\r\n\r\nsub/b c.wav\r\n\nmissing.wav\r\n",
          { "--jsonl", "--files-from", "-" } },
        { "a list file, no line end at its end", "a.wav\nsub/b c.wav\nmissing.wav", { "--jsonl", "--files-from", "list.txt" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file ("list.txt").replaceWithData (c.list.data(), c.list.size()));
        Measurer run (temp.get(), c.args, "out.jsonl", "list.txt");
        EXPECT_EQ (run.exitStatus(), 1) << run.messages();   // the missing file
        const auto lines = wholeLines (file ("out.jsonl"));
        EXPECT_EQ (pathsIn (lines), expected);
        EXPECT_TRUE ((bool) juce::JSON::parse (lines[1])["measured"]);
        EXPECT_EQ (juce::JSON::parse (lines[2])["errorText"].toString(), "Could not read this file. The format may not be supported.");
    }

    // Names that are not UTF-8 are left out with a message; a folder in the list is walked; the
    // command line's inputs come first; the batch goes on.
    ASSERT_TRUE (file ("odd.txt").replaceWithData ("b.wav\n\xff\xfe.wav\nsub\n", 17));
    Measurer odd (temp.get(), { "--jsonl", "--files-from", "odd.txt", "e.wav" }, "odd.jsonl");
    EXPECT_EQ (odd.exitStatus(), 1);
    EXPECT_EQ (pathsIn (wholeLines (file ("odd.jsonl"))), juce::StringArray ({ "e.wav", "b.wav", "sub/b c.wav" }));
    EXPECT_TRUE (odd.messages().contains ("odd.txt line 2: the name is not valid UTF-8; it is left out")) << odd.messages();

    // An empty list (a worker's empty share) measures nothing, and says so.
    Measurer empty (temp.get(), { "--jsonl", "-0", "--files-from", "-" }, "empty.jsonl");
    EXPECT_EQ (empty.exitStatus(), 1);
    EXPECT_TRUE (empty.messages().contains ("no files in standard input")) << empty.messages();
    EXPECT_EQ (file ("empty.jsonl").getSize(), 0);

    Measurer noList (temp.get(), { "--files-from", "no-such-list.txt" }, "none.txt");
    EXPECT_EQ (noList.exitStatus(), 2);
    EXPECT_TRUE (noList.messages().contains ("cannot read the file list no-such-list.txt")) << noList.messages();
}

TEST_F (MeasurePipeline, AFailedWriteEndsTheRunWithStatus4)
{
    for (auto form : { "", "--json", "--csv", "--jsonl" })
    {
        SCOPED_TRACE (form);
        juce::StringArray args { "a.wav", "b.wav" };
        if (*form != 0)
            args.insert (0, form);
        Measurer full (temp.get(), args, "/dev/full");
        EXPECT_EQ (full.exitStatus(), 4);
        EXPECT_TRUE (full.messages().contains ("tonnika-measure: could not write the results: No space left on device"))
            << full.messages();
    }

    // A reader that is gone before the first line.
    // The test's ends of the pipes are closed on exec: the measurer must hold none of the reader's.
    int gone[2];
    ASSERT_EQ (pipe2 (gone, O_CLOEXEC), 0);
    close (gone[0]);
    Measurer closed (temp.get(), { "--jsonl", "a.wav" }, {}, "/dev/null", gone[1]);
    close (gone[1]);
    EXPECT_EQ (closed.exitStatus(), 4);
    EXPECT_TRUE (closed.messages().contains ("could not write the results: Broken pipe")) << closed.messages();

    // A reader that takes the first line and goes (as `head -n 1` does) while the next file is measured.
    int early[2];
    ASSERT_EQ (pipe2 (early, O_CLOEXEC), 0);
    SlowFile slow (file ("slow.wav"));
    Measurer head (temp.get(), { "--jsonl", "--jobs", "1", "a.wav", "slow.wav", "b.wav" }, {}, "/dev/null", early[1]);
    close (early[1]);
    ASSERT_TRUE (slow.waitUntilRead());
    std::string firstLine;
    for (char c = 0; c != '\n' && read (early[0], &c, 1) == 1;)
        firstLine += c;
    EXPECT_EQ (DoneResults::pathOfLine (firstLine), juce::String ("a.wav"));
    close (early[0]);
    slow.release();
    EXPECT_EQ (head.exitStatus(), 4);
    EXPECT_TRUE (head.messages().contains ("could not write the results: Broken pipe")) << head.messages();
}

// The README's recipe for spreading a list over local workers with GNU parallel, run as written there.
TEST_F (MeasurePipeline, ReadmeRecipeForGnuParallelEqualsOnePlainRun)
{
    if (testaudio::run ("command -v parallel >/dev/null") != 0)
        GTEST_SKIP() << "GNU parallel is missing";

    // The first shell block in the README that begins with the recipe's comment line.
    const auto readme = juce::File (TONNIKA_SOURCE_DIR "/README.md").loadFileAsString();
    const auto start = readme.indexOf ("```sh\n# Local cores with GNU parallel");
    ASSERT_GE (start, 0) << "the recipe is not in the README";
    const auto recipe = readme.substring (start + 6, readme.indexOf (start + 6, "```"));
    ASSERT_TRUE (file ("work/recipe.sh").create());
    ASSERT_TRUE (file ("work/recipe.sh").replaceWithText (recipe, false, false, "\n"));

    // Twenty small files, two of them in a folder with a space in its name, one not audio at all.
    for (int i = 1; i <= 20; ++i)
    {
        const auto name = juce::String ("work/archive/") + (i % 10 == 0 ? "disc two/" : "") + "track " + juce::String (i) + ".wav";
        writeTone (name, 100.0 + 37.0 * i);
    }
    ASSERT_TRUE (file ("work/archive/track 21.wav").replaceWithText ("not audio"));

    // The recipe runs in its own folder, with the measurer on the PATH and a home of its own (parallel
    // keeps a folder there).
    const auto work = file ("work").getFullPathName();
    ASSERT_EQ (testaudio::run ("cd '" + work + "' && HOME='" + work + "' PATH='" TONNIKA_BINARY_DIR ":'\"$PATH\" bash recipe.sh"
                               " >recipe.out 2>&1"), 0) << file ("work/recipe.out").loadFileAsString();
    Measurer plain (file ("work"), { "--jsonl", "archive" }, "plain.jsonl");
    EXPECT_EQ (plain.exitStatus(), 1);   // the file that is not audio

    const auto byPath = [] (const juce::StringArray& lines) {
        std::map<juce::String, juce::String> sorted;
        for (auto& line : lines)
            EXPECT_TRUE (sorted.emplace (DoneResults::pathOfLine (line.toStdString()).value_or ("?"), line).second)
                << "a file twice: " << line;
        return sorted;
    };
    const auto merged = byPath (wholeLines (file ("work/results.jsonl")));
    const auto single = byPath (wholeLines (file ("work/plain.jsonl")));
    EXPECT_EQ (single.size(), 21);
    EXPECT_EQ (merged, single);
    // Both workers had a share.
    EXPECT_EQ (file ("work/parts").findChildFiles (juce::File::findFiles, false, "*.jsonl").size(), 2);

    // Run again, the recipe resumes: nothing is left to measure and the merged result stays the same.
    ASSERT_EQ (testaudio::run ("cd '" + work + "' && HOME='" + work + "' PATH='" TONNIKA_BINARY_DIR ":'\"$PATH\" bash recipe.sh"
                               " >recipe.out 2>&1"), 0) << file ("work/recipe.out").loadFileAsString();
    EXPECT_EQ (byPath (wholeLines (file ("work/results.jsonl"))), single);
}
