#pragma once

#include "engine/FileMeasurement.h"

#include <juce_core/juce_core.h>

#include <vector>

// What the file table shows: its columns, and each cell's text and whether it breaks a delivery
// rule (drawn red). Pure functions, so the rules can be checked without a window.
namespace filetable
{
    enum ColumnId
    {
        fileColumn = 1,
        lengthColumn,
        rateColumn,
        channelsColumn,
        integratedColumn,
        rangeColumn,
        truePeakColumn,
        maxColumn,
        oversColumn,
        monoColumn
    };

    struct Column
    {
        int id;
        const char* title;
        int width;
    };

    // The ten columns in their initial order, with their widths at UI scale 1.
    const std::vector<Column>& columns();

    struct Cell
    {
        juce::String text;
        bool red = false;
    };

    // The text and colour rule of one cell. `target` and `threshold` are the values in force now.
    Cell cell (const FileMeasurement& record, int columnId, double target, double threshold);

    // "m:ss" from a duration, whole seconds truncated toward zero.
    juce::String lengthText (double durationSeconds);

    // Widths of the visible columns in their current order for a table `tableWidth` pixels wide:
    // by position, the first nine base widths times `uiScale`; the last column takes what is left
    // of the width minus 2, at least 20.
    std::vector<int> columnWidths (int visibleColumns, int tableWidth, float uiScale);

    // Row and header height: round(22 x scale), 8 when that is below 9.
    int rowHeight (float uiScale);
}
