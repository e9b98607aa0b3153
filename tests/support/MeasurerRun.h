#pragma once

#include "support/TestAudio.h"

// tonnika-measure run as scripts run it: a separate process in a folder of its own, with its
// output, its messages and its exit status.
namespace measurerrun
{
    struct ToolRun
    {
        int status = -1;
        juce::String out, err;
    };

    // Runs the measurer in `folder` with the given (already quoted) arguments; `environment` goes
    // before the command ("env -u DISPLAY", ...).
    inline ToolRun run (const testaudio::TempFolder& folder, const juce::String& arguments,
                        const juce::String& environment = {})
    {
        const auto out = folder.getFile ("stdout.txt"), err = folder.getFile ("stderr.txt");
        ToolRun result;
        result.status = testaudio::run ("cd '" + folder.get().getFullPathName() + "' && " + environment + " '"
                                        TONNIKA_BINARY_DIR "/tonnika-measure' " + arguments + " >'" + out.getFullPathName()
                                        + "' 2>'" + err.getFullPathName() + "'");
        result.out = out.loadFileAsString();
        result.err = err.loadFileAsString();
        return result;
    }
}
