#include "panel/StatusText.h"

juce::String statusText (bool running, int rows, int measuredCount, int queuedTotal)
{
    if (running)
        return "Measuring " + juce::String (measuredCount + 1) + " of " + juce::String (queuedTotal) + "...";

    if (rows <= 0)
        return "No files loaded.";

    return juce::String (rows) + " file" + (rows == 1 ? "" : "s") + " measured.";
}
