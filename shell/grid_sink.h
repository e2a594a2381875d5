// grid_sink: the grid control as a sink of the contribution table. The one
// place where calc/ meets the grid; the grid itself knows nothing of calc.
// A control or bidirectional character from the file reaches the cells, the
// tooltips and screen readers as its code (seam/visible_text.h): "<U+202E>".
//
//   GridWindowSink sink(grid);
//   setSpacerColumnWidths(sink);        // 5 GRIDM_SETCOLUMNWIDTH messages
//   fillContributionGrid(sink, config, report); // 64 GRIDM_SETCELLTEXT, 36 GRIDM_SETCELLNOTE, 36 GRIDM_SETCELLMARK
//   setGridHeadings(grid);              // the table's headings, for screen readers' table commands
#pragma once

#include <windows.h>

#include "calc/calc.h"
#include "seam/visible_text.h"
#include "shell/grid.h"

static_assert(kTableRows == kGridRows && kTableColumns == kGridColumns,
              "the contribution table must have the grid's size");

class GridWindowSink : public GridSink {
public:
    explicit GridWindowSink(HWND grid) : grid_(grid) {}
    bool setCellText(int row, int column, const char* text) override {
        if (!text || !visible::mayHoldHidden(text)) return gridSetCellText(grid_, row, column, text);
        return gridSetCellText(grid_, row, column, visible::visibleNote(text).c_str());
    }
    bool setColumnWidth(int column, int width) override { return gridSetColumnWidth(grid_, column, width); }
    bool setCellNote(int row, int column, const char* note) override {
        if (!note || !visible::mayHoldHidden(note)) return gridSetCellNote(grid_, row, column, note);
        return gridSetCellNote(grid_, row, column, visible::visibleNote(note).c_str());
    }
    bool setCellMark(int row, int column, CellMark mark) override {
        return gridSetCellMark(grid_, row, column,
                               mark == CellMark::problem ? GRID_MARK_PROBLEM
                               : mark == CellMark::hint  ? GRID_MARK_HINT
                                                         : GRID_MARK_NONE);
    }

private:
    HWND grid_;
};

// The contribution table's headings (tableHeadings) as the grid's: rows 0
// and 1 hold the header cells, column 0 holds figures like any other.
inline bool setGridHeadings(HWND grid) {
    const TableHeadings& table = tableHeadings();
    GridHeadings headings{table.name.c_str(), table.headerRows, 0, {}, {}};
    for (int c = 0; c < kGridColumns; ++c) headings.columns[c] = table.columns[c].c_str();
    for (int r = 0; r < kGridRows; ++r) headings.rows[r] = table.rows[r].c_str();
    return gridSetHeadings(grid, headings);
}
