// grid: the table control of Tarvesk's window: 4 x 23 text cells with their
// notes and marks, editing in place, and the objects that screen readers ask
// for. What it shows comes from outside: shell/grid_sink.h lets the
// contribution table write into it, and its headings come by message.
//
// A window class of our own with a fixed size of 4 rows x 23 columns. Row 0
// and column 0 are fixed header cells; rows 1..3 x columns 1..22 are ordinary
// cells that the user can select and edit in place. Rows are 30 pixels high,
// columns start 60 pixels wide (at 96 DPI: see "Scale" below). Every cell holds a text of code-page-936
// (GBK) bytes, empty at creation; the grid keeps its own copy of each text.
// Drawing and the editor convert with code page 936 named explicitly, so the
// table reads the same whatever the system's ANSI code page.
//
//   registerGridClass(instance);
//   HWND grid = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE |
//                               WS_TABSTOP | WS_BORDER, 10, 20, 1133, 125,
//                               parent, (HMENU)id, instance, nullptr);
//   gridSetColumnWidth(grid, 3, 10);            // -> true
//   gridSetCellText(grid, 1, 1, "\xD1\xF8\xC0\xCF");   // "养老" -> true
//   gridSetCellText(grid, 4, 0, "x");           // -> false, nothing changes
//
// Scroll bars appear only when the rows or the columns do not fit the client
// area: 18 x 60 + 5 x 10 = 1130 pixels of columns and 120 pixels of rows fit
// a 1133 x 125 grid with WS_BORDER, so it shows none, also when both are
// scaled alike (from 64 DPI up).
//
// The user: a click selects one cell and makes it the focus cell; a drag
// selects a block; a shift-click extends the selection from the focus cell.
// A click on a cell of row 0 selects its column (rows 0..3), on a cell of
// column 0 its row (columns 0..22), on the corner (0,0) every cell. The focus
// cell always lies in rows 1..3, columns 1..22. Arrow keys and Tab move it
// (Tab to the right, then on to column 1 of the next row); Shift+Tab is left
// to the parent. Ctrl+A selects every cell; Ctrl+C copies the selection as
// CF_UNICODETEXT, cells separated by tabs, rows by CRLF; a cell that holds a
// tab, CR, LF or double quote is copied in double quotes with inner quotes
// doubled (a\tb -> "a\tb"), so a spreadsheet pastes it as one cell. Ctrl+A
// and Ctrl+C arrive as the control characters 0x01 and 0x03 that
// TranslateMessage makes of them.
// Double-click, F2 or a printable character on the focus cell opens an
// in-place EDIT; typing replaces the text with that character. The text is
// stored back (as code page 936) when the editor loses the focus. Enter and
// Esc are left to the main window's message loop.
//
// WM_SETREDRAW FALSE: from then on a write, a mark or a column width only
// invalidates what it changes; WM_SETREDRAW TRUE paints all of that at once,
// in one paint, so that a fill of 64 cells draws once. Another program
// cannot send it (shell/message_guard.h). Without it each write is on the
// window when it returns.
//
// WM_GETTEXT / WM_GETTEXTLENGTH give the whole table as UTF-16: the 23 cells
// of a row separated by tabs, rows separated by CRLF, no CRLF after row 3;
// the cells as they are, unquoted: this is the window's text, not a file.
// The usual rules hold: at most wParam - 1 characters and a NUL are copied,
// the result is the count copied. Another process reads the table by sending
// WM_GETTEXT (GetWindowText does not ask a window of another process).
// WM_SETTEXT is ignored (returns FALSE).
//
// Notes and marks. A cell may carry a note (GRIDM_SETCELLNOTE) and a mark
// (GRIDM_SETCELLMARK), both cleared at creation. A problem's mark is a small
// filled triangle in the cell's top-right corner, red; a hint's mark is the
// outline of a somewhat larger triangle in the same corner, hollow, amber (in
// high contrast both take the cell's text colour, and only their shapes tell
// them apart); a grid without marks draws exactly as it would without them.
// A note shows in a tooltip, a standard tooltips_class32 window that the grid
// makes at its first show and destroys with itself:
//   - its first line is the tooltip's title (bold, no icon), the lines after
//     it the tooltip's text, broken at each "\n" and wrapped when too wide;
//     a note of one line (or whose further lines are empty) is the text alone,
//     with no title. "\r\n" counts as "\n".
//       "\xD1\xF8\xC0\xCF\n1091.36"  -> title "养老", text "1091.36"
//       "\xD1\xF8\xC0\xCF"            -> no title, text "养老"
//   - the mouse: resting on a cell with a note for the tooltip's initial delay
//     (the double-click time) shows it below the pointer; moving onto another
//     cell shows that cell's note at once, or hides the tooltip over a cell
//     without one; leaving the grid, a click or a key hides it. A pointer
//     that rests where the grid appears shows nothing until it moves.
//   - the keyboard: Shift+F10, the context-menu key (VK_APPS) or
//     WM_CONTEXTMENU with lParam -1 shows the focus cell's note at the cell's
//     bottom-left corner. Moving the focus cell by key onto a marked cell
//     shows its note after the double-click time. Any key but Shift, Ctrl and
//     Alt, a click, or the grid losing the focus hides it.
//   - a note that changes while it shows is shown anew (hidden when emptied);
//     scrolling or a new column width hides it.
//
// Screen readers see the grid through WM_GETOBJECT, both ways they ask:
// through MSAA as a table of 4 rows of 23 cells (shell/grid_accessible.h),
// and through UI Automation as a data grid of 92 cells with the Grid and
// Table patterns, so that their table commands work (shell/grid_automation.h).
// Either way a cell's name is its text, its description (help text) its
// note, and its headers are the headings that GRIDM_SETHEADINGS gives. The
// grid tells them of focus, selection and text changes (NotifyWinEvent, and
// UI Automation's events while one of its clients listens). With high contrast on, the grid draws in the
// system's colours; the parent forwards WM_SYSCOLORCHANGE and
// WM_SETTINGCHANGE so that a switch shows at once.
//
// Scale. Every length above (rows of 30, columns of 60, a width set by
// GRIDM_SETCOLUMNWIDTH, the text's margin, the marks, the tooltip's width) is
// a length at 96 DPI, kept as given and drawn at the grid's layout DPI:
// n pixels become n * dpi / 96, rounded, at each cell's edges, so that 23
// columns are as wide together as their scaled sum. The focus frame is one
// pixel at 96 DPI, two at 144. The grid starts at 96 with the system's fonts;
// its parent sets the scale (GRIDM_SETSCALE) for the window's DPI, and after a
// change of DPI or of the system's text size.
//
// Cell texts are drawn in the system's message font; WM_SETFONT is ignored
// and WM_GETFONT returns that font. A text with characters that font has no
// glyphs for (Chinese, under Wine with a non-Chinese locale) is drawn in the
// same size by a face that has them, and the editor always uses that face.
#pragma once

#include <windows.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

inline constexpr wchar_t kGridClassName[] = L"TarveskGrid";
inline constexpr int kGridRows = 4;
inline constexpr int kGridColumns = 23;

// Registers the class once per process. True when it is registered, also
// when it already was.
bool registerGridClass(HINSTANCE instance);

// Messages. A cell is packed into wParam as MAKEWPARAM(row, column), each
// read back as a signed 16-bit number, so (-1, 0) stays out of range.
//
// The messages that carry a pointer (SETCELLTEXT, GETCELLTEXT,
// GETSELECTION, SETCELLNOTE, SETCOPYFIELD, SETHEADINGS), and the mark
// (SETCELLMARK), are answered only when they come through the functions
// below (gridSetCellText, gridCellText, gridSelection, gridSetCellNote,
// gridSetCopyField, gridSetHeadings, gridSetCellMark), called
// on the grid's own thread. Any program on the
// desktop can send or post a window a message, and a pointer from another
// process would be read here as this process's memory; any other such message
// (posted, sent with SendMessage, SendNotifyMessage or SendMessageCallback,
// from this process or another) touches no memory and returns FALSE.
// The two that change the layout (SETCOLUMNWIDTH, SETSCALE) are taken the
// same way, only from gridSetColumnWidth and gridSetScale on the grid's own
// thread: another program could otherwise shrink the grid to nothing or grow
// it beyond any screen; from anywhere else they change nothing and return
// FALSE.
enum : UINT {
    // wParam: cell; lParam: const char* GBK text, null = empty.
    // -> TRUE, the text copied byte for byte and that cell repainted at once;
    //    FALSE when the cell lies outside the grid (nothing changes).
    GRIDM_SETCELLTEXT = WM_USER + 0x100,
    // wParam: column; lParam: width in pixels.
    // -> TRUE, exactly that width (0 and 10 are kept as they are), scroll
    //    bars worked out again, the whole grid repainted; FALSE when the
    //    column lies outside 0..22 or the width is negative.
    GRIDM_SETCOLUMNWIDTH,
    // wParam: cell; lParam: std::string* that receives the GBK bytes.
    // -> TRUE; FALSE (and the string untouched) outside the grid. In-process.
    GRIDM_GETCELLTEXT,
    // wParam: column. -> its width in pixels, or -1 outside 0..22.
    GRIDM_GETCOLUMNWIDTH,
    // lParam: RECT* that receives the selected block as inclusive cell
    // indexes: left/right = first/last column, top/bottom = first/last row.
    // -> TRUE; FALSE when nothing is selected (the RECT is then zeroed).
    GRIDM_GETSELECTION,
    // -> MAKELRESULT(row, column) of the focus cell.
    GRIDM_GETFOCUSCELL,
    // -> the in-place editor's HWND while a cell is being edited, else null.
    GRIDM_GETEDITOR,
    // wParam: cell; lParam: const char* note text (GBK, and escapes for
    // characters that GBK lacks: seam/note_text.h), null = empty. The cell's
    // note: what a screen reader says of the cell besides its text (its
    // accessible description) and what its tooltip shows (see above). Empty
    // at creation. -> TRUE, the text copied (a tooltip that shows it updated);
    // FALSE outside the grid. In-process.
    GRIDM_SETCELLNOTE,
    // wParam: cell; lParam: GridMark, the cell's mark or none.
    // -> TRUE, the cell repainted at once when its mark changed; FALSE outside
    //    the grid or for any other lParam (nothing changes).
    GRIDM_SETCELLMARK,
    // -> the tooltip window once the grid has made one (at its first show),
    //    else null; IsWindowVisible says whether it shows.
    GRIDM_GETTIP,
    // wParam: the layout DPI; lParam: the DPI that the fonts are made for, 0
    // for the system's fonts as they are (see "Scale" above).
    // -> TRUE, the grid laid out and its fonts made anew, with its texts,
    //    selection, focus cell, view and a running edit kept; FALSE (nothing
    //    changes) for a DPI outside 24..1920.
    GRIDM_SETSCALE,
    // wParam: cell; lParam: 0 for widths, 1 for heights. -> MAKELRESULT(the
    // pixels that the cell's text takes on one line, in the font that draws
    // it; the pixels that the cell gives its text). 0 outside the grid.
    //   at 96 DPI, "11761.50" in column 5: MAKELRESULT(46, 55)
    GRIDM_GETTEXTROOM,
    // lParam: GridCopyField, how a cell's text becomes a field of the
    // tab-separated text that Ctrl+C copies; null (at creation) for the text
    // as it is. -> TRUE. In-process, as the pointer messages are.
    GRIDM_SETCOPYFIELD,
    // lParam: const GridHeadings*. -> TRUE, the words copied; FALSE (nothing
    // changes) when a header count lies outside the grid. In-process.
    GRIDM_SETHEADINGS,
};

// What heads the grid's rows and columns, for screen readers' table
// commands; the grid cannot tell it from its cells, since a header may span
// columns or stand in no cell at all. Texts are GBK, null or "" for none.
// At creation: row 0 and column 0 are the header cells, and nothing has
// words or a name. A contribution table:
//   {"社会保险缴费表", 2, 0, {"养老保险 基数", "养老保险 单位交", ...}, {"", "", "一档", "二档"}}
// so that cell (2,1) is headed by "养老保险 单位交" and "一档".
struct GridHeadings {
    const char* name;                   // the table's name
    int headerRows;                     // rows 0..headerRows-1 hold header cells
    int headerColumns;                  // columns 0..headerColumns-1 likewise
    const char* columns[kGridColumns];  // the words that head each column
    const char* rows[kGridRows];        // and each row
};

// A cell's text as a field of the copied rows, for a reader that takes the
// tabs and line breaks between them as the table's own.
using GridCopyField = std::wstring (*)(std::wstring_view text);

inline WPARAM gridCellParam(int row, int column) {
    // Anything beyond 16 bits is out of range anyway: send -1 rather than
    // let it wrap into a valid index.
    auto narrow = [](int v) { return (v < SHRT_MIN || v > SHRT_MAX) ? -1 : v; };
    return MAKEWPARAM(static_cast<WORD>(narrow(row)), static_cast<WORD>(narrow(column)));
}

bool gridSetCellText(HWND grid, int row, int column, const char* text);
bool gridCellText(HWND grid, int row, int column, std::string& text);
bool gridSetCellNote(HWND grid, int row, int column, const char* note);

// What a cell's corner shows (GRIDM_SETCELLMARK's lParam): nothing, the red
// mark of a problem, or the mark of a hint, which differs from it in shape.
enum GridMark { GRID_MARK_NONE = 0, GRID_MARK_PROBLEM = 1, GRID_MARK_HINT = 2 };

bool gridSetCellMark(HWND grid, int row, int column, GridMark mark);

inline HWND gridTip(HWND grid) { return reinterpret_cast<HWND>(SendMessageW(grid, GRIDM_GETTIP, 0, 0)); }

bool gridSetScale(HWND grid, int layoutDpi, int fontDpi);

// The smallest layout DPI from `dpi` up at which an ordinary column (60
// pixels at 96 DPI) and a row show each of `texts` (GBK) whole, on one line,
// in the fonts that the grid has now. `dpi` when they fit already.
int gridScaleToShow(HWND grid, int dpi, const std::vector<std::string>& texts);

bool gridSetColumnWidth(HWND grid, int column, int width);

bool gridSetCopyField(HWND grid, GridCopyField field);

bool gridSetHeadings(HWND grid, const GridHeadings& headings);

inline int gridColumnWidth(HWND grid, int column) {
    return static_cast<int>(SendMessageW(grid, GRIDM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

bool gridSelection(HWND grid, RECT& cells);

struct GridCell {
    int row;
    int column;
};

inline GridCell gridFocusCell(HWND grid) {
    LRESULT r = SendMessageW(grid, GRIDM_GETFOCUSCELL, 0, 0);
    return {static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r))};
}

inline HWND gridEditor(HWND grid) { return reinterpret_cast<HWND>(SendMessageW(grid, GRIDM_GETEDITOR, 0, 0)); }
