// tonnika-measure: measures audio files from the command line, for scripts and delivery pipelines.
// `tonnika-measure --help` explains the options, the outputs and the exit statuses.

#include "engine/AudioFormats.h"
#include "build/BuildInfo.h"
#include "engine/MeterRules.h"
#include "measure/AlbumMeasurement.h"
#include "measure/DoneResults.h"
#include "measure/FileList.h"
#include "measure/FolderAlbums.h"
#include "measure/InputFiles.h"
#include "measure/MeasureBatch.h"
#include "measure/MeasureOptions.h"
#include "measure/MeasureOutput.h"
#include "measure/PlotFiles.h"
#include "measure/ResultSchema.h"
#include "measure/WholeLines.h"
#include "plot/LoudnessPlot.h"
#include "plot/PlotSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace
{
    // These values are the process exit codes. exitStatus ranks them: notMeasured wins over
    // checkFailed. main can then turn a passing run into notWritten.
    enum ExitStatus
    {
        allPassed = 0,
        notMeasured = 1,
        usageError = 2,
        checkFailed = 3,
        notWritten = 4
    };

    // The results go out a whole piece at a time; once they cannot be written there is no one to
    // measure for, so the run ends at once, with the reason.
    void write (FILE* stream, const juce::String& text)
    {
        // Messages for other streams (stderr) are written directly, and their write results are
        // ignored. They are flushed at once so they interleave in order with the progress line.
        if (stream != stdout)
        {
            std::fputs (text.toRawUTF8(), stream);
            std::fflush (stream);
            return;
        }
        const auto utf8 = text.toUTF8();
        // sizeInBytes counts the terminating NUL, hence the -1.
        if (const auto error = wholelines::write (STDOUT_FILENO, utf8.getAddress(), utf8.sizeInBytes() - 1); error != 0)
        {
            std::fprintf (stderr, "tonnika-measure: could not write the results: %s\n", std::strerror (error));
            // _Exit ends the process without running destructors, atexit handlers or further
            // output, so nothing else tries to write to the broken stream.
            std::_Exit (notWritten);
        }
    }

    // Writes each result as it is handed over, in the chosen form, and keeps the tally the exit
    // status is made from.
    class Report
    {
    public:
        // The options are held by reference and must outlive the report. The delivery settings are
        // taken from them once, here.
        Report (const MeasureOptions& o)
            : options (o), delivery { o.targetInForce(), o.thresholdInForce(), o.showsVerdict(), o.measuring.precisePeak }
        {
        }

        void begin()
        {
            switch (options.output)
            {
                case MeasureOptions::Output::table: write (stdout, measureoutput::tableHeader (delivery) + "\n"); break;
                case MeasureOptions::Output::json:  write (stdout, "["); break;
                case MeasureOptions::Output::csv:   write (stdout, measureoutput::csvHeader() + "\n"); break;
                case MeasureOptions::Output::jsonl: break;
            }
        }

        void add (const MeasureResult& result)
        {
            switch (options.output)
            {
                case MeasureOptions::Output::table: write (stdout, measureoutput::tableRow (result, delivery) + "\n"); break;
                case MeasureOptions::Output::json:
                    // Each object is preceded by a newline, with a comma before every one after
                    // the first. For example, two results give "[\n{...},\n{...}\n]\n" together
                    // with begin and end.
                    write (stdout, (written > 0 ? ",\n" : "\n") + measureoutput::jsonObject (result, delivery));
                    break;
                case MeasureOptions::Output::csv:   write (stdout, measureoutput::csvRow (result, delivery) + "\n"); break;
                case MeasureOptions::Output::jsonl: write (stdout, measureoutput::jsonObject (result, delivery) + "\n"); break;
            }
            // The count includes album results, because add is also called for those.
            ++written;

            const auto verdict = measureoutput::verdict (result, delivery);
            // Both flags only ever turn on. anyChecked is set by any verdict equal to
            // deliveryWord(false).
            anyFailed = anyFailed || verdict == "FAILED";
            anyChecked = anyChecked || verdict == meterrules::deliveryWord (false);
        }

        void end()
        {
            if (options.output == MeasureOptions::Output::json)
                write (stdout, "\n]\n");
        }

        // A failed result or a missing input outweighs a failed check. checkFailed is returned
        // only when --check was given.
        int exitStatus (bool foundEverything) const
        {
            if (anyFailed || ! foundEverything)
                return notMeasured;
            return options.check && anyChecked ? checkFailed : allPassed;
        }

    private:
        const MeasureOptions& options;
        const measureoutput::Delivery delivery;
        int written = 0;
        bool anyFailed = false, anyChecked = false;
    };

    // The inputs beyond the command line's: the list that --files-from names. Its problems are
    // reported like those of the folders.
    bool readFileList (const MeasureOptions& options, std::vector<juce::String>& inputs, juce::StringArray& problems)
    {
        // A name of "-" reads the list from standard input.
        const bool fromStdin = *options.filesFrom == "-";
        std::ifstream file;
        if (! fromStdin)
        {
            // The list is opened in binary mode, so NUL separators and all other bytes reach
            // filelist::read unchanged.
            file.open (options.filesFrom->toRawUTF8(), std::ios::binary);
            // False is returned only when the file cannot be opened; problems inside the list go
            // into problems instead.
            if (! file)
                return false;
        }
        const auto name = fromStdin ? juce::String ("standard input") : *options.filesFrom;
        auto list = filelist::read (fromStdin ? std::cin : file, options.nulSeparated, name);
        inputs.insert (inputs.end(), list.names.begin(), list.names.end());
        problems.addArray (list.problems);
        // An empty share of a split list is worth a word: the run measured nothing.
        if (list.names.empty() && list.problems.isEmpty())
            problems.add ("no files in " + name);
        return true;
    }

    juce::String progressLine (double fraction, size_t files)
    {
        // The carriage return and ESC[K return to the start of the line and clear it, so each
        // update overwrites the last one on the terminal.
        return "\r\033[KMeasuring " + juce::String (files) + " file" + (files == 1 ? "" : "s") + ": "
               + juce::String (100.0 * fraction, 0) + "%";
    }
}

int main (int argc, char** argv)
{
    MeasureOptions options;
    // parse returns an empty string on success; otherwise the text is the problem shown with the
    // usage line.
    if (const auto problem = MeasureOptions::parse (argc, argv, options); problem.isNotEmpty())
    {
        write (stderr, "tonnika-measure: " + problem + "\n" + MeasureOptions::usageLine()
                           + "\nMore with: tonnika-measure --help\n");
        return usageError;
    }
    // The informational options are answered before any signal handlers, inputs or earlier results
    // are touched. They are checked in this order, and the first one set wins.
    if (options.help)
    {
        write (stdout, MeasureOptions::helpText());
        return allPassed;
    }
    if (options.version)
    {
        write (stdout, "tonnika-measure " TONNIKA_VERSION "\n");
        return allPassed;
    }
    if (options.schema)
    {
        write (stdout, resultschema::text());
        return allPassed;
    }
    if (options.listPresets)
    {
        write (stdout, deliverypresets::listing());
        return allPassed;
    }

    // The handlers are installed before the batch starts its threads, as guardAgainstStops
    // requires.
    wholelines::guardAgainstStops();

    auto inputs = options.inputs;
    juce::StringArray listProblems;
    // Names from the list are appended after those given on the command line.
    if (options.filesFrom && ! readFileList (options, inputs, listProblems))
    {
        write (stderr, "tonnika-measure: cannot read the file list " + *options.filesFrom + "\n");
        return usageError;
    }

    DoneResults done;
    // Every earlier result file or folder must be readable. One that is not ends the run before
    // anything is measured.
    for (auto& results : options.skipDone)
        if (! done.readFileOrFolder (results))
        {
            write (stderr, "tonnika-measure: cannot read the earlier results " + results + "\n");
            return usageError;
        }
    for (auto& warning : done.getWarnings())
        write (stderr, "tonnika-measure: warning: " + warning + "\n");

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    auto found = inputfiles::expand (inputs, formats);
    // The list's problems join the expansion's, so they are reported and also count against
    // foundEverything, giving exit status 1.
    found.problems.addArray (listProblems);
    for (auto& problem : found.problems)
        write (stderr, "tonnika-measure: " + problem + "\n");

    std::vector<juce::String> paths;
    for (auto& path : found.paths)
        if (! done.contains (path))
            paths.push_back (path);
    // For example, with 10 files found and 7 already in the earlier results, 3 are measured and
    // the note reads "7 of 10 files already measured; measuring 3".
    const auto skipped = found.paths.size() - paths.size();
    if (! options.skipDone.empty())
        write (stderr, "tonnika-measure: " + juce::String ((juce::int64) skipped) + " of "
                           + juce::String ((juce::int64) found.paths.size()) + " files already measured; measuring "
                           + juce::String ((juce::int64) paths.size()) + "\n");

    // A jobs value of zero or less means one job per CPU.
    const auto wantedJobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    // The job count is clamped to between 1 and the number of paths. For example, 8 CPUs and 3
    // files give 3 jobs, and 0 files still give 1.
    const auto jobs = (int) std::clamp<size_t> ((size_t) wantedJobs, 1, std::max<size_t> (1, paths.size()));
    // Histories keep everything. Otherwise the album modes keep the loudness data, and plain runs
    // keep only the figures.
    const auto keep = options.histories                         ? MeasureResult::Keep::everything
                      : options.album || options.albumByFolder ? MeasureResult::Keep::loudness
                                                                : MeasureResult::Keep::figures;

    // The pictures are drawn on the workers and written here, in the order of the files, so the
    // numbers added to taken names follow the list.
    juce::File plotFolder;
    // Being optional, the graphics side is set up only when pictures are asked for, and it stays
    // up until main returns.
    std::optional<PlotSession> plotting;
    // There is one slot per path, indexed by the file's position in paths.
    std::vector<juce::MemoryBlock> pictures (options.plotFolder ? paths.size() : 0);
    MeasureBatch::RecordSeen drawPicture;
    if (options.plotFolder)
    {
        plotFolder = juce::File::getCurrentWorkingDirectory().getChildFile (*options.plotFolder);
        if (! plotFolder.isDirectory() && ! plotFolder.createDirectory())
        {
            write (stderr, "tonnika-measure: cannot make the folder for the pictures " + *options.plotFolder + "\n");
            return notWritten;
        }
        plotting.emplace();
        // This runs on the workers, and each call fills only its own index. A record that was not
        // measured leaves its slot empty.
        drawPicture = [&] (const FileMeasurement& record, size_t index) {
            if (record.measured)
                pictures[index] = loudnessplot::png (record, options.targetInForce(), options.thresholdInForce(),
                                                     options.plotWidth, options.plotHeight);
        };
    }
    bool picturesMissing = false;
    // This runs as each result is handed over. A file that could not be measured only gets a note
    // and does not count as a missing picture; a drawing or writing failure does.
    auto writePicture = [&] (const MeasureResult& result, size_t index) {
        const auto& path = result.record.path;
        juce::String problem;
        juce::File written;
        if (! result.record.measured)
            write (stderr, "tonnika-measure: no picture of " + path + ": it could not be measured\n");
        else if (pictures[index].isEmpty())
            problem = "the picture of " + path + " could not be drawn";
        else if (const auto outcome = plotfiles::writeNew (plotFolder, path, pictures[index], written); outcome.failed())
            problem = "could not write the picture of " + path + " into " + plotFolder.getFullPathName() + ": "
                      + outcome.getErrorMessage();
        if (problem.isNotEmpty())
        {
            picturesMissing = true;
            write (stderr, "tonnika-measure: " + problem + "\n");
        }
        // Each picture's data is freed once handled, so only pictures not yet handed over are held
        // in memory.
        pictures[index].reset();
    };

    MeasureBatch batch (paths.size(), jobs, MeasureBatch::defaultWindow (jobs));
    // Progress is shown only when stderr is a terminal, so logs and pipes never get the escape
    // codes.
    const bool showProgress = isatty (STDERR_FILENO) != 0;
    AlbumMeasurement album;
    FolderAlbums folderAlbums (paths);
    Report report (options);

    report.begin();
    batch.run (
        MeasureBatch::measuring (paths, jobs, options.thresholdInForce(), keep, options.measuring, drawPicture),
        [&] (MeasureResult&& result, size_t index) {
            if (showProgress)
                write (stderr, "\r\033[K");
            if (options.plotFolder)
                writePicture (result, index);
            if (options.album)
                album.add (result);
            report.add (result);
            // A folder's album is reported right after the file result for which add returns it.
            if (options.albumByFolder)
                if (auto folderAlbum = folderAlbums.add (result, index))
                    report.add (*folderAlbum);
        },
        [&] {
            if (showProgress)
                write (stderr, progressLine (batch.progress(), paths.size()));
        });
    // The whole-run album is reported once, after every file.
    if (options.album)
        report.add (album.result());
    report.end();

    // foundEverything needs no input problems and at least one file found. A run in which every
    // found file was skipped as already measured can still pass.
    const auto status = report.exitStatus (found.problems.isEmpty() && ! found.paths.empty());
    // Missing pictures turn only an otherwise passing run into notWritten; they never hide status
    // 1 or 3.
    return picturesMissing && status == allPassed ? notWritten : status;
}
