/*
 * Reveals a written file in the desktop's file manager. revealToUser checks the folder, builds the
 * gdbus ShowItems command and the xdg-open command from programs found on PATH, and hands the
 * non-empty ones, in that order, to a launcher. On Linux and BSD the default launcher forks a
 * detached process that tries each command in turn until one exits with status 0; on other
 * platforms the framework's reveal is used directly.
 */
#include "reports/FileManager.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;
#endif

namespace filemanager
{
    namespace
    {
        bool isExecutable (const juce::File& file)
        {
           #if JUCE_LINUX || JUCE_BSD
            // access with X_OK asks whether this process may execute the file; on other platforms
            // only existence is checked.
            return access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
           #else
            return file.existsAsFile();
           #endif
        }

        juce::File folderOf (const juce::File& file)
        {
            return file.isDirectory() ? file : file.getParentDirectory();
        }

       #if JUCE_LINUX || JUCE_BSD
        // Runs the commands in a grandchild, which init adopts and reaps, so nothing here blocks this
        // process or lingers as a zombie: each command runs in a child of the grandchild, and the next
        // one only when it did not end with status 0. Everything is prepared before fork: between fork
        // and exec only async-signal-safe calls run.
        void launchDetached (const std::vector<juce::StringArray>& commands)
        {
            if (commands.empty())
                return;

            // All strings are copied into storage first and the char* arrays built only
            // afterwards, since growing storage would move its strings and invalidate pointers
            // taken into them; each argv ends with the null that execve needs.
            std::vector<std::vector<std::string>> storage;
            for (auto& command : commands)
            {
                storage.emplace_back();
                for (auto& a : command)
                    storage.back().push_back (a.toStdString());
            }
            std::vector<std::vector<char*>> argvs;
            for (auto& strings : storage)
            {
                argvs.emplace_back();
                for (auto& s : strings)
                    argvs.back().push_back (s.data());
                argvs.back().push_back (nullptr);
            }

            const auto child = fork();
            if (child == 0)
            {
                // The first child forks the worker and exits at once, so the parent's wait below
                // returns quickly and the orphaned worker is adopted and reaped by init.
                if (fork() == 0)
                {
                    // The worker gets its own session and its standard streams on /dev/null, so
                    // the commands neither read from nor write to this process's terminal.
                    setsid();
                    const int devNull = open ("/dev/null", O_RDWR);
                    if (devNull >= 0)
                    {
                        dup2 (devNull, 0);
                        dup2 (devNull, 1);
                        dup2 (devNull, 2);
                    }
                    // Every command but the last runs in its own child and is waited for, retrying
                    // waitpid on EINTR; a zero exit status ends the worker, otherwise the next
                    // command is tried.
                    for (size_t i = 0; i + 1 < argvs.size(); ++i)
                    {
                        const auto attempt = fork();
                        if (attempt == 0)
                        {
                            execve (argvs[i][0], argvs[i].data(), environ);
                            // Reached only when execve fails; 127 is a non-zero status, so the
                            // worker moves on to the next command.
                            _exit (127);
                        }
                        int status = 0;
                        while (attempt > 0 && waitpid (attempt, &status, 0) < 0 && errno == EINTR) {}
                        if (attempt > 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0)
                            _exit (0);
                    }
                    // The last command replaces the worker itself, as nothing follows it.
                    execve (argvs.back()[0], argvs.back().data(), environ);
                    _exit (127);
                }
                _exit (0);
            }

            if (child > 0)
                while (waitpid (child, nullptr, 0) < 0 && errno == EINTR) {}
        }
       #endif
    }

    juce::File findProgram (const juce::String& name)
    {
        const auto* path = std::getenv ("PATH");
        if (path == nullptr)
            return {};

        for (auto& dir : juce::StringArray::fromTokens (path, ":", {}))
        {
            // An empty or relative entry would search wherever the process happens to run.
            if (! juce::File::isAbsolutePath (dir))
                continue;
            const auto candidate = juce::File (dir).getChildFile (name);
            if (candidate.existsAsFile() && isExecutable (candidate))
                return candidate;
        }
        return {};
    }

    juce::File findOpener()
    {
        return findProgram ("xdg-open");
    }

    juce::String fileUri (const juce::File& file)
    {
        juce::String uri ("file://");
        const auto utf8 = file.getFullPathName().toUTF8();
        for (auto* p = utf8.getAddress(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;
            if (juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
                uri << (char) c;
            else
                uri << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        }
        return uri;
    }

    juce::StringArray showItemCommand (const juce::File& file)
    {
        const auto gdbus = findProgram ("gdbus");
        if (gdbus == juce::File())
            return {};
        // ShowItems (array of URIs, startup id): the URI is percent-encoded, so it cannot end the quotes.
        return { gdbus.getFullPathName(), "call", "--session", "--timeout", "10",
                 "--dest", "org.freedesktop.FileManager1", "--object-path", "/org/freedesktop/FileManager1",
                 "--method", "org.freedesktop.FileManager1.ShowItems", "['" + fileUri (file) + "']", "" };
    }

    juce::StringArray openFolderCommand (const juce::File& file)
    {
        const auto opener = findOpener();
        // A folder that could not be made would only earn the user an error from the opener.
        const auto folder = folderOf (file);
        if (opener == juce::File() || ! folder.isDirectory())
            return {};
        return { opener.getFullPathName(), folder.getFullPathName() };
    }

    Asked revealToUser (const juce::File& file, const Launcher& launch)
    {
        // Checked first so that neither command is built for a missing folder.
        if (! folderOf (file).isDirectory())
            return Asked::nothing;

        const auto show = showItemCommand (file), open = openFolderCommand (file);
        std::vector<juce::StringArray> commands;
        for (auto* command : { &show, &open })
            if (! command->isEmpty())
                commands.push_back (*command);
        if (commands.empty())
            return Asked::nothing;

        if (launch != nullptr)
            launch (commands);
        // The result reports which command was tried first, not which one succeeded, since the
        // detached commands' outcome is never seen here.
        return show.isEmpty() ? Asked::openFolder : Asked::showItem;
    }

    Asked revealToUser (const juce::File& file)
    {
       #if JUCE_LINUX || JUCE_BSD
        return revealToUser (file, launchDetached);
       #else
        file.revealToUser();
        return Asked::showItem;
       #endif
    }
}
