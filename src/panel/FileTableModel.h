#pragma once

#include "panel/MeasuringQueue.h"
#include "settings/MeterSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The file table's model: one row per record of the queue, each cell's text and colour by the
// table's rules against the target and threshold in force, and what clicks and keys on the table
// mean. It changes nothing itself: the panel decides what a selection, a double-click or the Delete
// key does. Message thread only.
class FileTableModel : public juce::TableListBoxModel
{
public:
    FileTableModel (const MeasuringQueue&, const MeterSettings&);

    // Adds the table's columns (once) to `table`, which must use this model.
    void addColumns (juce::TableListBox& table);
    // Row height, header height and column widths for the table's width at `uiScale`.
    void layOut (juce::TableListBox& table, float uiScale);

    // The selected rows, in ascending order.
    static juce::Array<int> selectedRows (const juce::TableListBox&);

    // The row whose record the pages show now (-1: none); a second plain click on the only selected
    // row deselects it.
    std::function<void (int row)> onRowChosen;
    // A double-click: the row is to be shown on the Loudness page.
    std::function<void (int row)> onRowOpened;
    // Delete or Backspace with rows selected.
    std::function<void()> onRemoveRequested;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    // The table calls this for Delete and for Backspace alike.
    void deleteKeyPressed (int lastRowSelected) override;

private:
    const MeasuringQueue& queue;
    const MeterSettings& settings;
    juce::TableListBox* table = nullptr;
    float uiScale = 1.0f;
    int lastClickedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTableModel)
};
