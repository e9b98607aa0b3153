// tonnika-measure: measures audio files from the command line, for scripts and delivery pipelines.
//   tonnika-measure [--threshold DBTP] [--json] [--histories] [--jobs N] FILE...
// Exit status: 0 when every file was measured, 1 when any was not, 2 for a usage error.

#include "engine/AudioFormats.h"
#include "engine/MeasureFile.h"
#include "engine/MeasurementJson.h"
#include "engine/MeterRules.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    const char* const usage =
        "usage: tonnika-measure [--threshold DBTP] [--json] [--histories] [--jobs N] FILE...\n";

    struct Options
    {
        double threshold = meterrules::defaultThreshold;
        bool json = false;
        bool histories = false;
        int jobs = 0;
        std::vector<juce::String> files;
    };

    std::optional<double> parseNumber (const juce::String& text)
    {
        auto t = text.trim();
        if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
            return std::nullopt;
        char* end = nullptr;
        const auto value = std::strtod (t.toRawUTF8(), &end);
        if (end == nullptr || *end != 0 || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    // Returns false for a usage error.
    bool parseArguments (int argc, char** argv, Options& options, bool& helpOnly)
    {
        bool filesOnly = false;
        for (int i = 1; i < argc; ++i)
        {
            const auto arg = juce::String::fromUTF8 (argv[i]);
            if (filesOnly || ! arg.startsWith ("-") || arg == "-")
            {
                options.files.push_back (arg);
                continue;
            }

            auto value = [&] () -> std::optional<juce::String> {
                if (arg.contains ("="))
                    return arg.fromFirstOccurrenceOf ("=", false, false);
                if (i + 1 < argc)
                    return juce::String::fromUTF8 (argv[++i]);
                return std::nullopt;
            };
            const auto name = arg.upToFirstOccurrenceOf ("=", false, false);

            if (arg == "--")
                filesOnly = true;
            else if (arg == "--help" || arg == "-h")
                helpOnly = true;
            else if (arg == "--json")
                options.json = true;
            else if (arg == "--histories")
                options.histories = options.json = true;
            else if (name == "--threshold")
            {
                const auto text = value();
                const auto number = text ? parseNumber (*text) : std::nullopt;
                if (! number)
                    return false;
                options.threshold = *number;
            }
            else if (name == "--jobs")
            {
                const auto text = value();
                if (! text || ! text->trim().containsOnly ("0123456789") || text->trim().isEmpty())
                    return false;
                options.jobs = text->trim().getIntValue();
                if (options.jobs < 1 || options.jobs > 1024)
                    return false;
            }
            else
                return false;
        }
        return helpOnly || ! options.files.empty();
    }

    juce::String level (double value)
    {
        return meterrules::levelText (value, "-");
    }

    juce::String duration (double seconds)
    {
        const auto whole = (juce::int64) seconds;
        return meterrules::minutesSeconds (seconds) + "." + juce::String ((int) ((seconds - (double) whole) * 10.0));
    }

    juce::String tableHeader()
    {
        return juce::String ("Integrated").paddedLeft (' ', 11) + juce::String ("LRA").paddedLeft (' ', 6)
               + juce::String ("TruePeak").paddedLeft (' ', 9) + juce::String ("Peak").paddedLeft (' ', 7)
               + juce::String ("Overs").paddedLeft (' ', 6) + juce::String ("MonoLoss").paddedLeft (' ', 9)
               + juce::String ("Duration").paddedLeft (' ', 10) + juce::String ("Rate").paddedLeft (' ', 7)
               + "  File";
    }

    juce::String tableRow (const FileMeasurement& r)
    {
        if (! r.measured)
            return juce::String ("FAILED").paddedLeft (' ', 11) + "  " + r.path + ": " + r.errorText;

        const auto truePeak = meterrules::truePeak (r);
        return level (r.integratedLufs).paddedLeft (' ', 11)
               + (r.hasLoudnessRange ? meterrules::oneDecimal (r.loudnessRangeLu) : juce::String ("-")).paddedLeft (' ', 6)
               + level (truePeak).paddedLeft (' ', 9) + level (r.samplePeakMaxDbfs).paddedLeft (' ', 7)
               + juce::String (r.truePeakOvers.size()).paddedLeft (' ', 6)
               + meterrules::oneDecimal (r.monoLossLu).paddedLeft (' ', 9)
               + duration (r.durationSeconds).paddedLeft (' ', 10)
               + juce::String (r.sampleRate, 0).paddedLeft (' ', 7)
               + (r.isMono ? " mono" : "") + "  " + r.path;
    }

    void write (FILE* stream, const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stream);
        std::fflush (stream);
    }

    // Measures the files on a few threads and hands the records over in argument order.
    class Batch
    {
    public:
        Batch (const Options& o) : options (o), results (o.files.size()), fractions (o.files.size()) {}

        template <typename Emit>
        bool run (Emit&& emit)
        {
            const auto jobs = (size_t) std::min<size_t> (options.files.size(), (size_t) options.jobs);
            std::vector<std::thread> workers;
            for (size_t j = 0; j < jobs; ++j)
                workers.emplace_back ([this] { work(); });

            const bool showProgress = isatty (STDERR_FILENO) != 0;
            bool allMeasured = true;
            for (size_t i = 0; i < results.size(); ++i)
            {
                std::unique_lock<std::mutex> lock (mutex);
                while (! results[i])
                {
                    if (showProgress)
                        write (stderr, progressLine());
                    finished.wait_for (lock, std::chrono::milliseconds (200));
                }
                auto record = std::move (*results[i]);
                results[i].reset();
                lock.unlock();

                if (showProgress)
                    write (stderr, "\r\033[K");
                allMeasured = allMeasured && record.measured;
                emit (record, i);
            }

            for (auto& w : workers)
                w.join();
            return allMeasured;
        }

    private:
        void work()
        {
            juce::AudioFormatManager formats;
            registerAudioFormats (formats);
            for (;;)
            {
                const auto i = next.fetch_add (1);
                if (i >= options.files.size())
                    return;
                auto record = measureFile (options.files[i], formats, options.threshold, [this, i] (double f) {
                    fractions[i].store (f, std::memory_order_relaxed);
                    return true;
                });
                fractions[i].store (1.0, std::memory_order_relaxed);
                {
                    std::lock_guard<std::mutex> lock (mutex);
                    results[i].emplace (std::move (record));
                }
                finished.notify_all();
            }
        }

        juce::String progressLine() const
        {
            double sum = 0.0;
            for (auto& f : fractions)
                sum += f.load (std::memory_order_relaxed);
            return "\r\033[KMeasuring " + juce::String (options.files.size()) + " file"
                   + (options.files.size() == 1 ? "" : "s") + ": "
                   + juce::String (100.0 * sum / (double) fractions.size(), 0) + "%";
        }

        const Options& options;
        std::mutex mutex;
        std::condition_variable finished;
        std::vector<std::optional<FileMeasurement>> results;
        std::vector<std::atomic<double>> fractions;
        std::atomic<size_t> next { 0 };
    };
}

int main (int argc, char** argv)
{
    Options options;
    bool helpOnly = false;
    if (! parseArguments (argc, argv, options, helpOnly))
    {
        write (stderr, usage);
        return 2;
    }
    if (helpOnly)
    {
        write (stdout, usage);
        return 0;
    }
    if (options.jobs == 0)
        options.jobs = std::max (1, juce::SystemStats::getNumCpus());

    Batch batch (options);
    bool measuredAll = false;
    if (options.json)
    {
        write (stdout, "[");
        measuredAll = batch.run ([&] (const FileMeasurement& r, size_t i) {
            write (stdout, (i > 0 ? ",\n" : "\n") + measurementToJson (r, options.histories));
        });
        write (stdout, "\n]\n");
    }
    else
    {
        write (stdout, tableHeader() + "\n");
        measuredAll = batch.run ([] (const FileMeasurement& r, size_t) { write (stdout, tableRow (r) + "\n"); });
    }
    return measuredAll ? 0 : 1;
}
