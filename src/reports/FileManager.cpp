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
            return access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
           #else
            return file.existsAsFile();
           #endif
        }
    }

    juce::File findOpener()
    {
        const auto* path = std::getenv ("PATH");
        if (path == nullptr)
            return {};

        for (auto& dir : juce::StringArray::fromTokens (path, ":", {}))
        {
            // An empty or relative entry would search wherever the process happens to run.
            if (! juce::File::isAbsolutePath (dir))
                continue;
            const auto candidate = juce::File (dir).getChildFile ("xdg-open");
            if (candidate.existsAsFile() && isExecutable (candidate))
                return candidate;
        }
        return {};
    }

   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        // Starts argv[0] with these arguments in a grandchild, which init adopts and reaps, so
        // the opener neither blocks this process nor lingers as a zombie. Everything the child
        // uses is prepared before fork: between fork and exec only async-signal-safe calls run.
        void launchDetached (const juce::StringArray& args)
        {
            std::vector<std::string> storage;
            for (auto& a : args)
                storage.push_back (a.toStdString());
            std::vector<char*> argv;
            for (auto& s : storage)
                argv.push_back (s.data());
            argv.push_back (nullptr);

            const auto child = fork();
            if (child == 0)
            {
                if (fork() == 0)
                {
                    setsid();
                    const int devNull = open ("/dev/null", O_RDWR);
                    if (devNull >= 0)
                    {
                        dup2 (devNull, 0);
                        dup2 (devNull, 1);
                        dup2 (devNull, 2);
                    }
                    execve (argv[0], argv.data(), environ);
                    _exit (127);
                }
                _exit (0);
            }

            if (child > 0)
                while (waitpid (child, nullptr, 0) < 0 && errno == EINTR) {}
        }
    }

    void revealToUser (const juce::File& file)
    {
        const auto opener = findOpener();
        if (opener == juce::File())
            return;

        // A folder that could not be made would only earn the user an error from the opener.
        const auto folder = file.isDirectory() ? file : file.getParentDirectory();
        if (! folder.isDirectory())
            return;
        launchDetached ({ opener.getFullPathName(), folder.getFullPathName() });
    }
   #else
    void revealToUser (const juce::File& file)
    {
        file.revealToUser();
    }
   #endif
}
