/*
 * Builds the status line; the running state takes precedence over the row count, and 2 rows give
 * "2 files measured."
 */
#include "panel/StatusText.h"

juce::String statusText (bool running, int rows, int finishedCount, int queuedTotal)
{
    if (running)
        return "Measuring " + juce::String (finishedCount) + " of " + juce::String (queuedTotal) + "...";

    if (rows <= 0)
        return "No files loaded.";

    return juce::String (rows) + " file" + (rows == 1 ? "" : "s") + " measured.";
}
