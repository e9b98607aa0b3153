/*
 * Expands the command-line inputs into file paths. An input that is not a directory is passed
 * through unchanged. A directory is walked by Walk, which sorts each folder's visible entries,
 * recurses into subfolders where they fall in that order, and keeps regular files whose extension
 * a registered format lists. Paths and problems collect in one Found, in input order.
 */
#include "measure/InputFiles.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace inputfiles
{
    namespace
    {
        // Going through UTF-8 both ways keeps non-ASCII names intact between std::filesystem and
        // juce::String.
        juce::String text (const fs::path& p)
        {
            const auto utf8 = p.u8string();
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (utf8.data()), (int) utf8.size());
        }

        fs::path pathOf (const juce::String& s)
        {
            return fs::u8path (s.toRawUTF8());
        }

        class Walk
        {
        public:
            Walk (const juce::AudioFormatManager& f, Found& out) : formats (f), found (out) {}

            void folder (const fs::path& dir, const juce::String& shown)
            {
                std::error_code error;
                // The canonical path is the key in visited, so a link and a second route to one
                // folder resolve to the same entry; a folder whose canonical path cannot be had is
                // skipped without a message.
                const auto real = fs::canonical (dir, error);
                if (error || ! visited.insert (real).second)
                    return; // unreadable, or already walked (a link back up, or a second way in)

                std::vector<juce::String> names;
                // With skip_permission_denied a folder that may not be read yields no entries
                // rather than an error. Any other error ends the listing and is reported once
                // below, and the names read so far are still walked.
                for (fs::directory_iterator it (dir, fs::directory_options::skip_permission_denied, error), end;
                     ! error && it != end; it.increment (error))
                {
                    const auto name = text (it->path().filename());
                    if (! name.startsWithChar ('.'))
                        names.push_back (name);
                }
                if (error)
                    found.problems.add ("could not read the folder " + shown);

                // Natural order comes first, so "track2" sorts before "track10". Names equal under
                // it fall back to a plain compare, so the order is total and the same on every
                // run.
                std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) {
                    const auto natural = a.compareNatural (b);
                    return natural != 0 ? natural < 0 : a.compare (b) < 0;
                });

                for (auto& name : names)
                {
                    const auto child = dir / pathOf (name);
                    const auto childShown = shown + "/" + name;
                    std::error_code statusError;
                    // status follows links, so a link to a folder is walked and a link to a file
                    // is listed; a broken link or a failed status is neither, and is passed over.
                    const auto status = fs::status (child, statusError); // follows links
                    if (fs::is_directory (status))
                        folder (child, childShown);
                    else if (fs::is_regular_file (status) && isAudioName (name))
                        found.paths.push_back (childShown);
                }
            }

        private:
            bool isAudioName (const juce::String& name) const
            {
                const auto dot = name.lastIndexOfChar ('.');
                // A name with no dot, or whose only dot is its first character, has no extension
                // to match.
                if (dot <= 0)
                    return false;
                // The extension keeps its dot, and the true argument ignores case, so "SONG.WAV"
                // matches as "song.wav" would.
                const auto extension = name.substring (dot);
                for (int i = 0; i < formats.getNumKnownFormats(); ++i)
                    if (formats.getKnownFormat (i)->getFileExtensions().contains (extension, true))
                        return true;
                return false;
            }

            const juce::AudioFormatManager& formats;
            Found& found;
            std::set<fs::path> visited;
        };
    }

    Found expand (const std::vector<juce::String>& inputs, const juce::AudioFormatManager& formats)
    {
        Found found;
        for (auto& input : inputs)
        {
            std::error_code error;
            // A path that does not exist or cannot be checked is not a directory either, so it is
            // passed on to be reported when measured.
            if (! fs::is_directory (pathOf (input), error))
            {
                found.paths.push_back (input);
                continue;
            }

            // "music/" and "music" both list "music/a.wav"; "/" stays "/".
            auto shown = input;
            while (shown.length() > 1 && shown.endsWithChar ('/'))
                shown = shown.dropLastCharacters (1);
            const auto before = found.paths.size();
            // A root input gets an empty prefix so its files read "/a.wav", not "//a.wav". Each
            // input has its own Walk, so visited is not shared between inputs: a folder given
            // twice is walked twice.
            Walk (formats, found).folder (pathOf (input), shown == "/" ? juce::String() : shown);
            // Comparing with the count before this walk makes the message about this input alone;
            // an unreadable folder that gave nothing is reported here too.
            if (found.paths.size() == before)
                found.problems.add ("no audio files in " + input);
        }
        return found;
    }
}
