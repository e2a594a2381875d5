// grid_automation: the grid as UI Automation sees it, so that screen
// readers' table commands (next row or column, read the headers) work.
// Private to the grid: grid.cpp answers WM_GETOBJECT for UiaRootObjectId
// with it and tells it of focus and text changes; grid_automation.cpp asks
// the grid back through grid_accessible.h's functions and the headings.
// The MSAA answer for OBJID_CLIENT (grid_accessible.h) stays beside it.
//
// The tree: the grid is a DataGrid whose children are its 92 cells in row
// order, (0,0), (0,1) ... (3,22). A cell in the header rows or columns
// (GridHeadings) is a HeaderItem, any other a DataItem. The words that head
// a column or a row ("养老保险 单位交", "一档") are HeaderItems of their own:
// the Table pattern and each cell's TableItem give them, and their parent is
// the grid, but they are not among its children, so that a walk of the tree
// finds every cell once and nothing else. For the contribution table:
//
//   cell (2,1): DataItem, Name "1091.36", HelpText its note (the MSAA
//   description), GridItem row 2 column 1 span 1 x 1, TableItem column
//   headers {"养老保险 单位交"} and row headers {"一档"}, SelectionItem
//   cell (0,1): HeaderItem, Name "养老保险", no headers of its own
//   the grid: DataGrid named "社会保险缴费表", Grid 4 x 23, Table with 18
//   column headings and 2 row headings, row major; Selection of its block
//
// Bounding rectangles are the cells' on the screen, in physical pixels at
// the grid's scale; a heading's covers its header cells (none: empty).
//
// uiautomationcore.dll is loaded from the system folder at the first
// WM_GETOBJECT that asks through UI Automation, never imported: where it is
// missing (Windows XP) or lacks a function, the grid answers MSAA alone.
// UI Automation may call the elements on any thread; they never ask for COM
// threading (which deadlocks Wine 8's UiaNavigate from an STA thread), and
// instead take each call to the grid's thread themselves
// (shell/grid_thread_call.h). Events go out only once a client has asked for the
// grid's elements, and only while UiaClientsAreListening says that one
// listens. Once the grid is destroyed, every element answers
// UIA_E_ELEMENTNOTAVAILABLE.
#pragma once

#include <windows.h>

#include <string>

#include "shell/uia_api.h"
#include "shell/uia_runtime.h"

// The grid's root element, with one reference for the caller; null when
// memory or the library's functions run out.
IRawElementProviderSimple* createGridAutomation(HWND grid);

// WM_GETOBJECT's answer for UiaRootObjectId, with `root` made by
// createGridAutomation.
LRESULT gridAutomationResult(HWND grid, IRawElementProviderSimple* root, WPARAM flags, LPARAM objectId);

// Cuts every element made for `root` off from the grid and tells UI
// Automation to let go of them. For WM_DESTROY.
void gridAutomationDisconnect(HWND grid, IRawElementProviderSimple* root);

// Whether a client listens for events at all; false without the library.
// The grid asks only once a client has asked for its elements.
bool gridAutomationListening();

// The focus moved to cell (row, column), or its name (text) changed.
// Call only while gridAutomationListening().
void gridAutomationFocusChanged(IRawElementProviderSimple* root, int row, int column);
void gridAutomationNameChanged(IRawElementProviderSimple* root, int row, int column, const std::wstring& before,
                               const std::wstring& after);
