#include "panel/MeasuredFiles.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<FileMeasurement> recordOf (const juce::String& path)
    {
        auto r = std::make_unique<FileMeasurement>();
        r->path = path;
        r->fileName = path;
        r->measured = true;
        for (int i = 0; i < 600; ++i)
            r->momentaryHistory.add (-20.0f);
        return r;
    }

    juce::String rowsOf (const MeasuredFiles& files)
    {
        juce::StringArray names;
        for (auto* r : files.collect ({}))
            names.add (r->path);
        return names.joinIntoString (" ");
    }

    juce::String namesOf (const juce::Array<const FileMeasurement*>& records)
    {
        juce::StringArray names;
        for (auto* r : records)
            names.add (r->fileName);
        return names.joinIntoString (" ");
    }

    // Plays one line of queue steps, the worker's and the message thread's in the order written:
    //   load a b    the dialog chose a and b; a worker must be started
    //   join c      the dialog chose c while a worker is on the queue; none is started
    //   take a      the worker takes a          take -   the worker finds the queue empty
    //   done        the worker appends the record of the path it took last
    //   back        the worker was stopped and puts its path back
    //   remove 0 2  rows 0 and 2 go            clear    CLEAR ALL
    //   claim yes   after a stop, paths wait and a worker must be started (claim no: none)
    //   counts 1 3  files measured and queued so far
    void play (MeasuredFiles& files, const juce::String& script)
    {
        juce::String taken;
        for (auto step : juce::StringArray::fromTokens (script, "|", {}))
        {
            auto words = juce::StringArray::fromTokens (step.trim(), " ", {});
            const auto verb = words[0];
            words.remove (0);
            SCOPED_TRACE (step.toStdString());

            if (verb == "load" || verb == "join")
                EXPECT_EQ (files.enqueue (words), verb == "load");
            else if (verb == "take")
            {
                const auto next = files.takeNext();
                EXPECT_EQ (next.value_or ("-"), words[0]);
                taken = next.value_or ("");
            }
            else if (verb == "done")
                files.append (recordOf (taken));
            else if (verb == "back")
                files.putBack (taken);
            else if (verb == "remove")
            {
                juce::Array<int> rows;
                for (auto& w : words)
                    rows.add (w.getIntValue());
                files.removeRows (rows);
            }
            else if (verb == "clear")
                files.clear();
            else if (verb == "claim")
                EXPECT_EQ (files.claimWorker(), words[0] == "yes");
            else if (verb == "counts")
            {
                EXPECT_EQ (files.getMeasuredCount(), words[0].getIntValue());
                EXPECT_EQ (files.getQueuedTotal(), words[1].getIntValue());
            }
            else
                FAIL() << "unknown step";
        }
    }

    struct QueueCase
    {
        const char* name;
        const char* script;
        const char* rows;        // paths of the rows, in row order
        int waiting;
        int measured, queued;
    };

    const QueueCase queueCases[] {
        { "rows appear in the order chosen",
          "load a b c | take a | done | take b | done | take c | done | take -", "a b c", 0, 3, 3 },
        { "a second batch continues the counts",
          "load a | take a | done | take - | load b c | counts 1 3 | take b | done | take c | done | take -",
          "a b c", 0, 3, 3 },
        { "a load while measuring joins the queue and the total at once",
          "load a b c | take a | join d e f g | counts 0 7 | done | counts 1 7 | take b",
          "a", 5, 1, 7 },
        { "clear while measuring: no row for the file in progress, nothing waits, counts from 0",
          "load a b c | take a | done | take b | back | clear | counts 0 0 | claim no",
          "", 0, 0, 0 },
        { "enqueue again after a clear",
          "load a b | take a | back | clear | load c | take c | done | take -",
          "c", 0, 1, 1 },
        { "remove while measuring: the interrupted file comes first again, the counts stay",
          "load a b c d | take a | done | take b | done | take c | back | remove 0 | counts 2 4 | claim yes"
          " | take c | done | take d | done | take -",
          "b c d", 0, 4, 4 },
        { "rows removed under a running worker: its record lands below the rows left",
          "load a b c | take a | done | take b | done | take c | remove 0 | done", "b c", 0, 3, 3 },
        { "a load just as the worker found the queue empty starts a new worker",
          "load a | take a | done | take - | load b | take b | done", "a b", 0, 2, 2 },
        { "a load just before the worker looks is taken by the same worker",
          "load a | take a | done | join b | take b | done | take -", "a b", 0, 2, 2 },
        { "rows past the end and repeated rows are skipped",
          "load a b | take a | done | take b | done | remove 1 1 5 -1", "a", 0, 2, 2 },
        { "nothing waiting: no worker to start",
          "load a | take a | done | take - | claim no | remove 0", "", 0, 1, 1 },
    };
}

TEST (MeasuredFiles, QueueCases)
{
    for (auto& c : queueCases)
    {
        SCOPED_TRACE (c.name);
        MeasuredFiles files;
        play (files, c.script);
        EXPECT_EQ (rowsOf (files), juce::String (c.rows));
        EXPECT_EQ (files.size(), juce::StringArray::fromTokens (c.rows, " ", {}).size());
        EXPECT_EQ (files.numWaiting(), c.waiting);
        EXPECT_EQ (files.getMeasuredCount(), c.measured);
        EXPECT_EQ (files.getQueuedTotal(), c.queued);
    }
}

TEST (MeasuredFiles, CollectAndGet)
{
    MeasuredFiles files;
    play (files, "load a b c d e | take a | done | take b | done | take c | done | take d | done | take e | done");

    EXPECT_EQ (namesOf (files.collect ({ 3, 1, 1, 9, -2 })), "b d");
    EXPECT_EQ (namesOf (files.collect ({})), "a b c d e");
    EXPECT_EQ (namesOf (files.collect ({ 7 })), "");
    EXPECT_EQ (files.get (4)->fileName, "e");
    EXPECT_EQ (files.get (5), nullptr);
    EXPECT_EQ (files.get (-1), nullptr);
}

// A page or the report sheet drops its pointer when told; what it reads while being told must
// still be there, and the list it sees then is already the list after the removal.
TEST (MeasuredFiles, ListenersAreToldBeforeTheRecordsGo)
{
    struct Reader : MeasuredFiles::Listener
    {
        explicit Reader (MeasuredFiles& f) : files (f) {}

        void recordsWillBeRemoved (const juce::Array<const FileMeasurement*>& leaving) override
        {
            told.add (namesOf (leaving));
            for (auto* r : leaving)
            {
                float sum = 0.0f;
                for (auto v : r->momentaryHistory)
                    sum += v;
                historySums.add (sum);
            }
            sizeWhileTold.add (files.size());
        }

        MeasuredFiles& files;
        juce::StringArray told;
        juce::Array<float> historySums;
        juce::Array<int> sizeWhileTold;
    };

    MeasuredFiles files;
    Reader reader (files), gone (files);
    files.addListener (&reader);
    files.addListener (&gone);
    files.removeListener (&gone);
    play (files, "load a b c d e | take a | done | take b | done | take c | done | take d | done | take e | done");

    files.removeRows ({ 3, 1, 9 });
    files.removeRows ({ 7 });          // nothing leaves: nobody is told
    files.clear();
    files.clear();

    EXPECT_EQ (reader.told, juce::StringArray ({ "b d", "a c e" }));
    EXPECT_EQ (reader.sizeWhileTold, juce::Array<int> ({ 3, 0 }));
    ASSERT_EQ (reader.historySums.size(), 5);
    for (auto s : reader.historySums)
        EXPECT_FLOAT_EQ (s, -20.0f * 600);
    EXPECT_TRUE (gone.told.isEmpty());
}
