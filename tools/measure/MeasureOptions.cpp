/*
 * Turns the command line into MeasureOptions and supplies the usage and help text. parse reads the
 * arguments once: plain words become inputs, and options become flags, numbers, or words with
 * their own checks. It stops at the first problem and returns it as text, then checks how the
 * options combine and picks the output form. An empty return means the options can be used.
 * targetInForce and thresholdInForce take an explicit value first, then the preset's, then the
 * default.
 */
#include "measure/MeasureOptions.h"

#include "engine/MeterRules.h"
#include "measure/ResultSchema.h"

#include <cmath>
#include <cstdlib>

namespace
{
    std::optional<double> parseNumber (const juce::String& text)
    {
        // Only characters that can appear in a decimal number pass, so hex, "inf", "nan" and words
        // are refused before strtod sees them.
        const auto t = text.trim();
        if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
            return std::nullopt;
        char* end = nullptr;
        const auto value = std::strtod (t.toRawUTF8(), &end);
        // strtod must use up the whole text, so "1.5.2" fails at its second dot. An overflow such
        // as "1e999" comes back infinite and fails the finite test.
        if (end == nullptr || *end != 0 || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }
}

double MeasureOptions::targetInForce() const
{
    // An explicit --target wins over the preset and the preset over the default, whatever order
    // they were given in.
    return target ? *target : preset != nullptr ? preset->target : meterrules::defaultTarget;
}

double MeasureOptions::thresholdInForce() const
{
    // Kept within the limits the window keeps it in, so both log the same overs.
    return meterrules::clampThreshold (threshold ? *threshold : preset != nullptr ? preset->threshold
                                                                                  : meterrules::defaultThreshold);
}

// Fills o as it goes, so on a problem o may hold part of the line; the caller should use o only
// when the returned text is empty.
juce::String MeasureOptions::parse (int argc, const char* const* argv, MeasureOptions& o)
{
    // These four only choose o.output after the loop, so they stay local, and their conflicts are
    // judged once every argument has been read.
    bool filesOnly = false, json = false, csv = false, jsonl = false;
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        // After "--" every argument is an input. Before it, a lone "-" and any word not starting
        // with '-' are inputs, kept in command-line order.
        if (filesOnly || ! arg.startsWith ("-") || arg == "-")
        {
            o.inputs.push_back (arg);
            continue;
        }

        // For "--target=-14" the name is "--target" and the value "-14"; without '=' the name is
        // the whole argument.
        const auto name = arg.upToFirstOccurrenceOf ("=", false, false);
        const bool hasInlineValue = arg.containsChar ('=');
        // Called only by options that take a value. Without '=' it takes the next argument
        // whatever it looks like and moves i past it, so "--target --json" reads "--json" as the
        // value and fails as a number.
        auto value = [&] () -> std::optional<juce::String> {
            if (hasInlineValue)
                return arg.fromFirstOccurrenceOf ("=", false, false);
            if (i + 1 < argc)
                return juce::String::fromUTF8 (argv[++i]);
            return std::nullopt;
        };
        // Stores the parsed number, or clears the target when the text is not a number. A later
        // use of the same option replaces an earlier one.
        auto number = [&] (std::optional<double>& into) -> juce::String {
            const auto text = value();
            if (! text)
                return name + " needs a value";
            into = parseNumber (*text);
            // For "--threshold=abc" this gives "--threshold needs a number, not 'abc'".
            return into ? juce::String() : name + " needs a number, not '" + *text + "'";
        };
        // The flag is set even when a value was attached, but the problem returned then stops
        // parsing.
        auto flag = [&] (bool& into) -> juce::String {
            into = true;
            return hasInlineValue ? name + " takes no value" : juce::String();
        };

        juce::String problem;
        // This compares the whole argument, so only a bare "--" ends the options; "--=x" falls
        // through to the unknown-option message.
        if (arg == "--")
            filesOnly = true;
        else if (name == "--help" || name == "-h")
            problem = flag (o.help);
        else if (name == "--version")
            problem = flag (o.version);
        else if (name == "--schema")
            problem = flag (o.schema);
        else if (name == "--json")
            problem = flag (json);
        else if (name == "--csv")
            problem = flag (csv);
        else if (name == "--jsonl")
            problem = flag (jsonl);
        else if (name == "-0")
            problem = flag (o.nulSeparated);
        else if (name == "--files-from")
        {
            const auto text = value();
            // An empty value, as in "--files-from=", is refused like a missing one.
            if (! text || text->isEmpty())
                problem = "--files-from needs a file (or - for standard input)";
            else if (o.filesFrom)
                problem = "--files-from can be given once";
            else
                o.filesFrom = *text;
        }
        else if (name == "--skip-done")
        {
            // --skip-done may be given several times; each value is kept in order, and only its
            // presence is checked here.
            const auto text = value();
            if (! text || text->isEmpty())
                problem = "--skip-done needs an earlier run's JSON Lines file";
            else
                o.skipDone.push_back (*text);
        }
        else if (name == "--histories")
            problem = flag (o.histories);
        else if (name == "--album")
            problem = flag (o.album);
        else if (name == "--album-by")
        {
            const auto text = value();
            // The word is trimmed but case matters: " folder" passes, "Folder" does not.
            if (! text || text->trim() != "folder")
                problem = "--album-by needs 'folder'";
            else
                o.albumByFolder = true;
        }
        else if (name == "--check")
            problem = flag (o.check);
        else if (name == "--target")
            problem = number (o.target);
        else if (name == "--threshold")
            problem = number (o.threshold);
        else if (name == "--preset")
        {
            const auto text = value();
            if (! text)
                problem = "--preset needs a name (--preset list shows them)";
            else if (text->equalsIgnoreCase ("list"))
                o.listPresets = true;
            else if ((o.preset = deliverypresets::find (*text)) == nullptr)
                problem = "no preset named '" + *text + "' (--preset list shows them)";
        }
        else if (name == "--channels" || name == "--true-peak")
        {
            // One branch serves both options because each takes exactly one of two words; a
            // missing value gives an empty word, which matches neither.
            const bool channels = name == "--channels";
            const auto text = value();
            const auto word = text ? text->trim() : juce::String();
            if (channels && (word == "all" || word == "first-two"))
                o.measuring.channels = word == "all" ? MeasureFileOptions::Channels::all : MeasureFileOptions::Channels::firstTwo;
            else if (! channels && (word == "standard" || word == "precise"))
                o.measuring.precisePeak = word == "precise";
            else
                problem = channels ? "--channels needs 'all' or 'first-two'" : "--true-peak needs 'standard' or 'precise'";
        }
        else if (name == "--dual-mono")
            problem = flag (o.measuring.dualMono);
        else if (name == "--plot")
        {
            const auto text = value();
            // The folder is only stored here; it is neither checked nor created while parsing.
            if (! text || text->isEmpty())
                problem = "--plot needs a folder for the pictures";
            else
                o.plotFolder = *text;
        }
        else if (name == "--plot-size")
        {
            const auto text = value();
            const auto t = text ? text->trim().toLowerCase() : juce::String();
            // For "1920x1080" w is "1920" and h "1080". Lowercasing lets "1920X1080" work the
            // same, and with no 'x' h is empty and the size is refused.
            const auto w = t.upToFirstOccurrenceOf ("x", false, false), h = t.fromFirstOccurrenceOf ("x", false, false);
            // At most five digits keeps getIntValue inside int range before the range check.
            const bool digits = w.isNotEmpty() && h.isNotEmpty() && w.length() <= 5 && h.length() <= 5
                                && w.containsOnly ("0123456789") && h.containsOnly ("0123456789");
            // A malformed size becomes 0 by 0, so the range check below gives the one message for
            // both cases.
            o.plotWidth = digits ? w.getIntValue() : 0;
            o.plotHeight = digits ? h.getIntValue() : 0;
            // The limits are inclusive: 200x100 and 8000x8000 pass, 199x100 does not.
            if (o.plotWidth < 200 || o.plotWidth > 8000 || o.plotHeight < 100 || o.plotHeight > 8000)
                problem = "--plot-size needs WIDTHxHEIGHT in pixels, from 200x100 to 8000x8000";
        }
        else if (name == "--jobs")
        {
            const auto text = value();
            const auto t = text ? text->trim() : juce::String();
            // Any text that is not one to four digits becomes -1, so "0", "2000", "-3" and "x" all
            // reach the same message below.
            o.jobs = t.isNotEmpty() && t.length() <= 4 && t.containsOnly ("0123456789") ? t.getIntValue() : -1;
            if (o.jobs < 1 || o.jobs > 1024)
                problem = "--jobs needs a whole number from 1 to 1024";
        }
        else
            problem = "unknown option '" + arg + "'";

        // Parsing stops at the first problem, so later arguments are not looked at.
        if (problem.isNotEmpty())
            return problem;
    }

    // "--jsonl --csv" gives "choose one of --jsonl and --csv"; when --json and --csv are both
    // given as well, --json is the one named.
    if (jsonl && (json || csv))
        return juce::String ("choose one of --jsonl and ") + (json ? "--json" : "--csv");
    // --histories with --csv gets its own message, checked before the plain conflict between
    // --json and --csv.
    if (csv && (json || o.histories))
        return o.histories ? "--histories are written in JSON only, not with --csv" : "choose one of --json and --csv";
    // --histories alone picks JSON, but with --jsonl the output stays JSON Lines; the table is
    // chosen only when no output form and no histories were asked for.
    o.output = jsonl ? Output::jsonl : csv ? Output::csv : json || o.histories ? Output::json : Output::table;

    // -0 only changes how a list is split, so it needs --files-from.
    if (o.nulSeparated && ! o.filesFrom)
        return "-0 goes with --files-from";
    // An album is every file of one run; a resumed run holds only some of them.
    if ((o.album || o.albumByFolder) && ! o.skipDone.empty())
        return juce::String (o.album ? "--album" : "--album-by") + " cannot be resumed with --skip-done";
    // Help, version, the preset list and the schema need no inputs; every other run needs a file,
    // a folder or a list.
    if (! o.help && ! o.version && ! o.listPresets && ! o.schema && o.inputs.empty() && ! o.filesFrom)
        return "no files or folders to measure";
    return {};
}

juce::String MeasureOptions::usageLine()
{
    return "usage: tonnika-measure [--json | --csv | --jsonl] [--album] [--album-by folder] [--preset NAME]\n"
           "                       [--target LUFS] [--threshold DBTP] [--check] [--channels all|first-two]\n"
           "                       [--dual-mono] [--true-peak standard|precise] [--jobs N] [--plot DIR]\n"
           "                       [--skip-done RESULTS] [--files-from LIST [-0]] FILE|FOLDER...";
}

juce::String MeasureOptions::helpText()
{
    // The help is built by appending so that the preset names, the default target and threshold,
    // the threshold limits and the schema path come from the values the code uses.
    juce::String t;
    t << usageLine() << "\n"
      << "\n"
         "Measures audio files from their first sample to their last: integrated loudness (ITU-R BS.1770,\n"
         "gated), loudness range (EBU Tech 3342), true peak (4x oversampled) and sample peak. Nothing is\n"
         "played and no audio file is written.\n"
         "\n"
         "Inputs\n"
         "  FILE              an audio file: WAV, AIFF, FLAC, Ogg Vorbis, MP3, and through FFmpeg\n"
         "                    Windows Media, AAC and ALAC (.m4a), Opus, WavPack and others\n"
         "  FOLDER            every audio file in the folder and its subfolders, by name, each folder's\n"
         "                    files and subfolders in one sorted list; only names with an audio\n"
         "                    extension, hidden files and folders left out, a folder reached twice\n"
         "                    through links walked once\n"
         "  --                everything after it is a file, even when it begins with '-'\n"
         "  --files-from LIST  more inputs, after the command line's: one file or folder per line\n"
         "                    of LIST, or of standard input when LIST is '-'; empty lines are skipped\n"
         "                    and CR LF line ends accepted; a name that is not valid UTF-8 is left\n"
         "                    out with a message\n"
         "  -0                the names in LIST end with a NUL byte instead (find -print0)\n"
         "\n"
         "Output (standard output; results in the order of the inputs)\n"
         "  (default)         a table for reading\n"
         "  --json            a JSON array with one object per file\n"
         "  --histories       JSON, with each file's 100 ms histories (momentary, short-term,\n"
         "                    correlation, sample peak per channel, and the largest true peak\n"
         "                    so far per channel) and its log of true-peak overs\n"
         "  --csv             CSV: a header line, then one line per file\n"
         "  --jsonl           JSON Lines: the JSON object of each file on a line of its own, written\n"
         "                    as soon as the file and those before it are measured; a run that is\n"
         "                    stopped (SIGTERM, SIGINT, SIGHUP) leaves only whole lines\n"
         "  --album           after the files, one more result for all of them as one programme, as if\n"
         "                    joined end to end: integrated loudness and range over the whole set, the\n"
         "                    largest true and sample peaks, the sum of the overs (in JSON and CSV\n"
         "                    its kind is \"album\", the files' is \"file\")\n"
         "  --album-by folder  also one album result per folder of input files, measured in the same\n"
         "                    way over that folder's files, written after the last of them; its folder\n"
         "                    is named in JSON and CSV (folder) and in the table. With --album too, the\n"
         "                    whole set's album comes last\n"
         "  --plot DIR        also a PNG picture of each measured file's loudness over time in DIR (made\n"
         "                    if missing): the chart of the report sheet's Loudness \"Full report\" (the\n"
         "                    short-term trace, the loudness range, the integrated and target lines,\n"
         "                    a red mark at each true-peak over) under the file's name and figures,\n"
         "                    with its key. Named after the file (song.wav gives song.png); a name\n"
         "                    that is taken gets a number (song-2.png), so nothing is overwritten. A\n"
         "                    file that could not be measured gets no picture, and a line on standard\n"
         "                    error says so. No display is needed\n"
         "  --plot-size WIDTHxHEIGHT\n"
         "                    the pictures' size in pixels (default 1600x600)\n"
         "\n"
         "Delivery check\n"
         "  --preset NAME     the target and the true-peak ceiling of a common delivery:\n"
         "                    "
      << [] {
             // The names come in the order deliverypresets::all gives them, joined with ", " by a
             // lambda called in place inside the stream.
             juce::StringArray names;
             for (auto& p : deliverypresets::all())
                 names.add (p.name);
             return names.joinIntoString (", ");
         }()
      << "\n"
         "  --preset list     shows the presets and their figures\n"
         "  --target LUFS     the loudness target (default "
      << meterrules::oneDecimal (meterrules::defaultTarget) << ", or the preset's)\n"
      << "  --threshold DBTP  the true-peak ceiling: overs are logged above it (default "
      << meterrules::oneDecimal (meterrules::defaultThreshold) << ", or the preset's)\n"
         "                    and kept within " << meterrules::oneDecimal (meterrules::thresholdMin) << " to "
      << meterrules::oneDecimal (meterrules::thresholdMax) << ", as in the window\n"
      << "  --check           the verdicts decide the exit status\n"
         "  A file passes (PASS) when its integrated loudness is at most 1 LU from the target (or\n"
         "  missing, as in silence) and its true peak is not above the ceiling; otherwise CHECK. A\n"
         "  file that could not be read is FAILED. The table shows the verdict with --preset, --target\n"
         "  or --check; JSON and CSV always carry the target, the ceiling and the verdict.\n"
         "\n"
         "Channels and true peak\n"
         "  --channels all    (default) a file of more than two channels is measured over every channel:\n"
         "                    loudness with the weights of ITU-R BS.1770 by where each channel plays\n"
         "                    (L, R, C and the other front and top channels 1.0, the surrounds at the\n"
         "                    sides and behind 1.41, LFE left out), true and sample peak the largest of\n"
         "                    all channels. Where a channel plays comes from the file (a WAV's channel\n"
         "                    mask, the layout of formats read through FFmpeg) or the format's own order\n"
         "                    (FLAC); without either, six channels are taken as\n"
         "                    L R C LFE Ls Rs and eight as L R C LFE Ls Rs Lb Rb, and other counts as\n"
         "                    full-range channels of weight 1.0. JSON and CSV give each channel's name,\n"
         "                    weight and peaks, and where the layout came from (channelLayout: file,\n"
         "                    format order, common order, unknown).\n"
         "  --channels first-two\n"
         "                    only the first two channels, as left and right: the figures the Tonnika\n"
         "                    Offline window shows\n"
         "  Correlation, mono loss and the stereo image are always those of the first two channels.\n"
         "  --dual-mono       a one-channel file is measured as two identical channels, as it is played\n"
         "                    on both speakers: every loudness figure 3.01 dB higher, the peaks the same\n"
         "                    (dualMono in JSON and CSV)\n"
         "  --true-peak precise\n"
         "                    also the precise true peak (PreciseTP, preciseTruePeakDbtp): within 0.05 dB\n"
         "                    of the peak of the ideal, band-limited signal between the samples, at any\n"
         "                    rate from 8 to 192 kHz (for content up to 0.48 of the rate: what lies\n"
         "                    closer to half the rate no interpolator of a hundred taps follows). It\n"
         "                    comes from a 96-tap interpolator searched on a grid of 64 points per\n"
         "                    sample, around the passages that come within 1 dB of the highest peak.\n"
         "                    The standard true peak (4x oversampled, as ITU-R BS.1770 specifies it)\n"
         "                    can read a few tenths of a dB low on loud masters, more on content near\n"
         "                    half the sample rate; it stays the default, under its own name, because\n"
         "                    it is the figure delivery requirements are written against and other\n"
         "                    meters show. With --true-peak precise the verdicts go by the precise\n"
         "                    figure; the overs are still counted from the standard one.\n"
         "  --true-peak standard\n"
         "                    (default) the standard true peak only\n"
         "\n"
         "Resuming\n"
         "  --skip-done RESULTS  leave out the files that an earlier run's --jsonl output already\n"
         "                    holds a result for (paths compared as written), so a stopped run goes on\n"
         "                    where it ended when run again with its own output. RESULTS may be a\n"
         "                    folder: each .jsonl file in it. May be given more than once. Each file is\n"
         "                    read up to a line that is cut off or not a result, with a message; the\n"
         "                    files after it are measured again\n"
         "\n"
         "Other options\n"
         "  --jobs N          measure N files at a time (default: one per processor)\n"
         "  --schema          the JSON Schema of the results (also installed as\n"
         "                    " << resultschema::installedPath << ")\n"
         "  --help            this text\n"
         "  --version         the program's version\n"
         "\n"
         "Figures\n"
         "  Levels in LUFS, dBTP and dBFS; loudness range and PLR (peak-to-loudness ratio: true peak\n"
         "  minus integrated loudness) in LU. MaxM and MaxS are the highest momentary (400 ms) and\n"
         "  short-term (3 s) loudness.\n"
         "  A figure that has no value is null in JSON and JSON Lines, an empty field in CSV and '-'\n"
         "  in the table: the levels of silence, the loudness of less than 0.4 s of audio, the range\n"
         "  of less than a minute (hasLoudnessRange is then false), every figure of a file that could\n"
         "  not be measured, and a figure that does not apply (an album's channels, a file's album\n"
         "  counts). No number ever stands for a missing value. Per-channel values are JSON arrays,\n"
         "  and space-separated in one CSV field; a channel without a value there reads null.\n"
         "  --skip-done reads the results of earlier versions too, which wrote -200 for a missing level.\n"
         "  JSON and CSV numbers are written in the shortest form that reads back to the same value.\n"
         "  Every JSON and JSON Lines result follows the JSON Schema (draft 2020-12) in\n"
         "  " << resultschema::installedPath << ",\n"
         "  which gives each field's type, unit and whether it may be null; --schema prints it.\n"
         "  Gain (gainToTargetDb) is the gain that brings the integrated loudness to the target;\n"
         "  truePeakAfterGainDbtp the true peak after that gain (the precise one when measured), and\n"
         "  gainLimitDb the largest gain that keeps the true peak at or under the ceiling. Nothing is\n"
         "  applied: no audio is written. The table shows Gain with the verdicts.\n"
         "\n"
         "Exit status\n"
         "  0  every file was measured (and, with --check, passed)\n"
         "  1  a file could not be measured, or no audio file was found\n"
         "  2  the command line was not understood\n"
         "  3  with --check: every file was measured, but a verdict was CHECK\n"
         "  4  the results could not be written (a full disk, a closed pipe), or with --plot a picture\n";
    return t;
}
