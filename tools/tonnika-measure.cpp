// tonnika-measure: measures audio files from the command line, for scripts and delivery pipelines.
// `tonnika-measure --help` explains the options, the outputs and the exit statuses.

#include "engine/AudioFormats.h"
#include "engine/MeterRules.h"
#include "measure/AlbumMeasurement.h"
#include "measure/InputFiles.h"
#include "measure/MeasureBatch.h"
#include "measure/MeasureOptions.h"
#include "measure/MeasureOutput.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace
{
    enum ExitStatus
    {
        allPassed = 0,
        notMeasured = 1,
        usageError = 2,
        checkFailed = 3
    };

    void write (FILE* stream, const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stream);
        std::fflush (stream);
    }

    // Writes each result as it is handed over, in the chosen form, and keeps the tally the exit
    // status is made from.
    class Report
    {
    public:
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
            }
        }

        void add (const MeasureResult& result)
        {
            switch (options.output)
            {
                case MeasureOptions::Output::table: write (stdout, measureoutput::tableRow (result, delivery) + "\n"); break;
                case MeasureOptions::Output::json:
                    write (stdout, (written > 0 ? ",\n" : "\n") + measureoutput::jsonObject (result, delivery));
                    break;
                case MeasureOptions::Output::csv:   write (stdout, measureoutput::csvRow (result, delivery) + "\n"); break;
            }
            ++written;

            const auto verdict = measureoutput::verdict (result, delivery);
            anyFailed = anyFailed || verdict == "FAILED";
            anyChecked = anyChecked || verdict == meterrules::deliveryWord (false);
        }

        void end()
        {
            if (options.output == MeasureOptions::Output::json)
                write (stdout, "\n]\n");
        }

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

    juce::String progressLine (double fraction, size_t files)
    {
        return "\r\033[KMeasuring " + juce::String (files) + " file" + (files == 1 ? "" : "s") + ": "
               + juce::String (100.0 * fraction, 0) + "%";
    }
}

int main (int argc, char** argv)
{
    MeasureOptions options;
    if (const auto problem = MeasureOptions::parse (argc, argv, options); problem.isNotEmpty())
    {
        write (stderr, "tonnika-measure: " + problem + "\n" + MeasureOptions::usageLine()
                           + "\nMore with: tonnika-measure --help\n");
        return usageError;
    }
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
    if (options.listPresets)
    {
        write (stdout, deliverypresets::listing());
        return allPassed;
    }

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto found = inputfiles::expand (options.inputs, formats);
    for (auto& problem : found.problems)
        write (stderr, "tonnika-measure: " + problem + "\n");

    const auto& paths = found.paths;
    const auto wantedJobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    const auto jobs = (int) std::clamp<size_t> ((size_t) wantedJobs, 1, std::max<size_t> (1, paths.size()));
    const auto keep = options.histories ? MeasureResult::Keep::everything
                      : options.album   ? MeasureResult::Keep::loudness
                                        : MeasureResult::Keep::figures;

    MeasureBatch batch (paths.size(), jobs, MeasureBatch::defaultWindow (jobs));
    const bool showProgress = isatty (STDERR_FILENO) != 0;
    AlbumMeasurement album;
    Report report (options);

    report.begin();
    batch.run (
        MeasureBatch::measuring (paths, jobs, options.thresholdInForce(), keep, options.measuring),
        [&] (MeasureResult&& result, size_t) {
            if (showProgress)
                write (stderr, "\r\033[K");
            if (options.album)
                album.add (result);
            report.add (result);
        },
        [&] {
            if (showProgress)
                write (stderr, progressLine (batch.progress(), paths.size()));
        });
    if (options.album)
        report.add (album.result());
    report.end();

    return report.exitStatus (found.problems.isEmpty() && ! paths.empty());
}
