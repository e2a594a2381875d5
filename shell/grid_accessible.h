// grid_accessible: the grid as screen readers see it (MSAA IAccessible).
// Private to the grid: grid.cpp answers WM_GETOBJECT with it and fires the
// events; grid_accessible.cpp asks the grid back through the functions below.
//
// The tree: the grid's client object is a table (ROLE_SYSTEM_TABLE) with the
// 4 rows as children (ROLE_SYSTEM_ROW, child IDs 1..4); each row has its 23
// cells (child IDs 1..23, column order). Cells of row 0 are column headers,
// of column 0 row headers, the others cells. Every row and cell is an object
// of its own (get_accChild gives it), and its parent answers for it by child
// ID as well. Events name a cell by gridCellChildId on the table:
//
//   NotifyWinEvent(EVENT_OBJECT_FOCUS, grid, OBJID_CLIENT, gridCellChildId(2, 1));
//   // a reader's AccessibleObjectFromEvent -> the cell (2, 1), CHILDID_SELF
//
// A cell's name is its text, its description its note (GRIDM_SETCELLNOTE),
// its value nothing. Selecting (accSelect with SELFLAG_TAKEFOCUS or
// SELFLAG_TAKESELECTION) a cell of rows 1..3, columns 1..22 moves the focus
// cell there, as a click does.
//
// The objects hold the grid's window handle, never a pointer into it. Once the
// grid is destroyed, gridAccessibleDisconnect cuts them off: every call then
// answers CO_E_OBJNOTCONNECTED, and COM drops the readers' proxies.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

#include "shell/grid.h"

// The child ID of cell (row, column) on the table, as events name it.
inline LONG gridCellChildId(int row, int column) { return 1 + kGridRows + row * kGridColumns + column; }

// The grid's client object, with one reference for the caller; null when
// memory runs out or the system's accessibility libraries cannot be loaded.
IAccessible* createGridAccessible(HWND grid);

// WM_GETOBJECT's answer for a table that createGridAccessible made (what
// LresultFromObject gives); `flags` is the message's wParam, passed through.
LRESULT gridAccessibleResult(IAccessible* table, WPARAM flags);

// Cuts every object made for this table off from the grid (its rows and
// cells too) and disconnects it from its remote readers.
void gridAccessibleDisconnect(IAccessible* table);

// ---- What the objects ask the grid (defined in grid_accessible.cpp) --------

struct GridCellFacts {
    std::wstring text;
    std::wstring note;
    RECT screen;     // the whole cell, in screen coordinates
    bool visible;    // some of it shows in the grid's client area
    bool focusCell;  // the grid's focus cell
    bool focused;    // the focus cell while the grid has the keyboard focus
    bool selected;
    bool editable;  // rows 1..3, columns 1..22
};

// False when `grid` is no live grid or the cell lies outside it.
bool gridCellFacts(HWND grid, int row, int column, GridCellFacts& facts);

// The grid's client area in screen coordinates; false for no live grid.
bool gridScreenRect(HWND grid, RECT& screen);

// The cell under a point of the screen; false when there is none.
bool gridCellAtPoint(HWND grid, POINT screen, GridCell& cell);

// Makes an editable cell the focus cell and the selection; false for others.
bool gridSelectCell(HWND grid, int row, int column);
