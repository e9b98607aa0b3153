#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// The fuzz targets' inputs reach the code under test as files, the way users' files do: one
// scratch folder per process (in memory where the system has /dev/shm), removed when it ends.
class ScratchFile
{
public:
    static juce::File write (const juce::String& name, const uint8_t* data, size_t size)
    {
        static ScratchFile scratch;
        auto file = scratch.folder.getChildFile (name);
        file.replaceWithData (data, size);
        if (size == 0)
            file.create();   // the framework deletes a file given no data
        return file;
    }

private:
    ScratchFile()
    {
        const juce::File shm ("/dev/shm");
        const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = base.getChildFile ("tonnika-fuzz-" + juce::String ((int) getpid()));
        folder.createDirectory();
    }

    ~ScratchFile() { folder.deleteRecursively(); }

    juce::File folder;
};
