/*
 * Feeds a JUCE TableListBox from the measuring queue and the meter settings, both held by
 * reference and read at each paint, so a new target or threshold shows at the next repaint.
 * addColumns should be called first: it stores the table that click and delete handling use, and
 * adds the columns only once. layOut sets heights, widths and the font scale; selection, double
 * clicks and the Delete key go to the owner through callbacks.
 */
#include "panel/FileTableModel.h"

#include "panel/FileTableCells.h"
#include "style/Palette.h"
#include "style/VintageLookAndFeel.h"

FileTableModel::FileTableModel (const MeasuringQueue& q, const MeterSettings& s)
    : queue (q), settings (s)
{
}

void FileTableModel::addColumns (juce::TableListBox& t)
{
    // Stored before the early return, so a second call with columns in place still records the
    // table.
    table = &t;
    auto& header = t.getHeader();
    if (header.getNumColumns (false) > 0)
        return;
    for (auto& c : filetable::columns())
        header.addColumn (c.title, c.id, c.width, 20, -1, juce::TableHeaderComponent::defaultFlags);
}

void FileTableModel::layOut (juce::TableListBox& t, float scale)
{
    uiScale = scale;
    const auto rowHeight = filetable::rowHeight (scale);
    t.setRowHeight (rowHeight);
    t.setHeaderHeight (rowHeight);
    auto& header = t.getHeader();
    // Only visible columns, in their current visible order.
    const auto widths = filetable::columnWidths (header.getNumColumns (true), t.getWidth(), scale);
    for (int i = 0; i < (int) widths.size(); ++i)
        header.setColumnWidth (header.getColumnIdOfIndex (i, true), widths[(size_t) i]);
}

juce::Array<int> FileTableModel::selectedRows (const juce::TableListBox& t)
{
    const auto selected = t.getSelectedRows();
    juce::Array<int> rows;
    for (int i = 0; i < selected.size(); ++i)
        rows.add (selected[i]);
    return rows;
}

int FileTableModel::getNumRows()
{
    return queue.size();
}

void FileTableModel::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    // Every row is filled first; a selected row gets translucent green on top.
    g.fillAll (palette::readoutBox);
    if (selected)
        g.fillAll (palette::actionGreen.withAlpha ((juce::uint8) 0x73));
}

void FileTableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Past the end when the list shrank between the table's count and its paint.
    const auto record = queue.get (row);
    if (record == nullptr)
        return;
    // Target and threshold are read now, so the red rules follow the current settings.
    const auto cell = filetable::cell (*record, columnId, settings.getTarget(), settings.getThreshold());

    g.setColour (cell.red ? palette::warningRed : palette::cream);
    g.setFont (VintageLookAndFeel::plainFont (11.5f * uiScale));
    // 6 px inset on the left and 4 on the right; names left, figures right, cut with an ellipsis
    // when too long.
    g.drawText (cell.text, 6, 0, width - 4 - 6, height,
                columnId == filetable::fileColumn ? juce::Justification::centredLeft
                                                  : juce::Justification::centredRight,
                true);
}

void FileTableModel::cellClicked (int row, int, const juce::MouseEvent& e)
{
    // Right, Shift and Ctrl clicks are left to the table's own selection.
    if (e.mods.isRightButtonDown() || e.mods.isShiftDown() || e.mods.isCtrlDown() || table == nullptr)
        return;

    // A second plain click on the only selected row deselects it.
    if (table->getNumSelectedRows() == 1 && table->getSelectedRow (0) == row && row == lastClickedRow)
    {
        table->deselectAllRows();   // which tells `onRowChosen` through selectedRowsChanged
        // Forgetting the row means the next click on it selects it again instead of deselecting.
        row = -1;
    }
    lastClickedRow = row;
}

void FileTableModel::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (onRowOpened != nullptr)
        onRowOpened (row);
}

void FileTableModel::selectedRowsChanged (int lastRowSelected)
{
    if (onRowChosen != nullptr)
        onRowChosen (lastRowSelected);
}

void FileTableModel::deleteKeyPressed (int)
{
    // Delete only asks the owner when something is selected; removing rows is the owner's job.
    if (table != nullptr && table->getNumSelectedRows() > 0 && onRemoveRequested != nullptr)
        onRemoveRequested();
}
