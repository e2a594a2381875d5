/*
 * Serves the grid to UI Automation. A single Element class stands for the grid as root, for each
 * cell, and for each row and column heading. Its Place decides which provider interfaces
 * QueryInterface grants and what each property answers. Elements are made on demand, a fresh one
 * for each navigation or query, and all elements of one grid share a reference-counted Link that
 * holds the window handle. Every call that reads grid state runs through onGridThread, which does
 * the work on the grid's thread and answers kElementNotAvailable once the grid is gone, or
 * kTimeout when the call timed out. The exported functions create the root, answer WM_GETOBJECT
 * with it, raise focus and name events, and cut every element off when the window is destroyed by
 * clearing the Link's handle.
 */
#include "shell/grid_automation.h"

#include <algorithm>
#include <new>

#include "shell/gbk.h"
#include "shell/grid_accessible.h"
#include "shell/grid_internal.h"
#include "shell/grid_thread_call.h"
#include "shell/object_answers.h"
#include "shell/uia_runtime.h"

using namespace grid_internal;

namespace {

// The numeric value of a Kind becomes part of each element's runtime id (see GetRuntimeId), so
// reordering these changes the ids given out.
enum class Kind { grid, cell, columnHeading, rowHeading };

// Which part of the grid an element stands for: a cell (row, column), the
// heading of a column or of a row (its index in `row` or `column`).
struct Place {
    Kind kind;
    int row;
    int column;
};

// The root element's place; -1 marks that it is no cell and no heading.
constexpr Place kGridPlace{Kind::grid, -1, -1};
Place cellPlace(int row, int column) { return {Kind::cell, row, column}; }

// Shared by every element of one grid: the window they speak for, null once
// it is destroyed.
struct Link {
    // One reference belongs to the creator, and createGridAutomation gives it back right after the
    // root takes its own; each live Element holds one more.
    LONG refs = 1;
    // Cleared by gridAutomationDisconnect; since every element of one grid shares this Link, that
    // one write reaches all of them.
    HWND grid = nullptr;
};

// UI Automation may let go of an element on a thread of its own: the counts
// are interlocked, and the last release touches nothing but the counts.
void releaseLink(Link* link) {
    if (InterlockedDecrement(&link->refs) == 0) delete link;
}

// A rectangle with zero width or height counts as empty, e.g. {5, 5, 5, 10}.
bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The smallest rectangle around both; an empty one adds nothing.
RECT unionOf(const RECT& a, const RECT& b) {
    // screenRect starts from an all-zero rectangle; without these checks the first union would
    // stretch the result out to the screen origin at (0, 0).
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// An index's digits, without the wide stdio that std::to_wstring brings in.
void appendNumber(std::wstring& out, int n) {
    // The recursion puts the high digits first: 47 appends '4' and then '7'. Zero gives "0", not
    // an empty string.
    if (n >= 10) appendNumber(out, n / 10);
    out += static_cast<wchar_t>(L'0' + n % 10);
}

// One UI Automation element: the root grid, a cell or a heading, as place_ says. Every provider
// interface is inherited, but QueryInterface hands out only those that fit the place, and each
// call that reads the grid goes through onGridThread.
class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public uia::IGridProvider,
                      public uia::ITableProvider,
                      public uia::ISelectionProvider,
                      public uia::IGridItemProvider,
                      public uia::ITableItemProvider,
                      public uia::ISelectionItemProvider {
public:
    // Each element holds one reference on the shared Link. Its own count starts at 1, and that
    // reference goes to whoever created it.
    Element(Link* link, Place place) : link_(link), place_(place) { InterlockedIncrement(&link_->refs); }

    // The exported functions use this to reach the shared Link through the root.
    Link* link() const { return link_; }

    // A new element of the same grid, with one reference; null when memory runs out.
    Element* make(Place place) const { return new (std::nothrow) Element(link_, place); }

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Headings answer only Simple and Fragment. Only the grid is a fragment root and gives the
        // grid, table and selection patterns. Cells give grid and table items, and give a
        // selection item only when isEditableCell holds, so a heading or a fixed cell cannot be
        // selected through UI Automation.
        const bool grid = place_.kind == Kind::grid;
        const bool cell = place_.kind == Kind::cell;
        if (iid == IID_IUnknown || iid == uia::kIidSimple)
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (iid == uia::kIidFragment)
            *out = static_cast<IRawElementProviderFragment*>(this);
        else if (grid && iid == uia::kIidFragmentRoot)
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        else if (grid && iid == uia::kIidGrid)
            *out = static_cast<uia::IGridProvider*>(this);
        else if (grid && iid == uia::kIidTable)
            *out = static_cast<uia::ITableProvider*>(this);
        else if (grid && iid == uia::kIidSelection)
            *out = static_cast<uia::ISelectionProvider*>(this);
        else if (cell && iid == uia::kIidGridItem)
            *out = static_cast<uia::IGridItemProvider*>(this);
        else if (cell && iid == uia::kIidTableItem)
            *out = static_cast<uia::ITableItemProvider*>(this);
        else if (cell && isEditableCell(place_.row, place_.column) && iid == uia::kIidSelectionItem)
            *out = static_cast<uia::ISelectionItemProvider*>(this);
        // The AddRef counts for the whole object, so the reference handed out belongs to the
        // caller.
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    // At zero the private destructor runs, and it also drops this element's hold on the shared
    // Link.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // ---- IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (!options) return E_POINTER;
        // Never ProviderOptions_UseComThreading: calls come on the grid's thread anyway.
        *options = ProviderOptions_ServerSideProvider;
        return S_OK;
    }

    // The pattern is mapped to its IID and passed to QueryInterface, so an element offers exactly
    // the patterns its QueryInterface admits, and the reference QueryInterface adds goes to the
    // caller. An unknown pattern, or one this place lacks, gives S_OK with null; a destroyed grid
    // gives kElementNotAvailable.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return onGridThread([&](const GridInfo&) -> HRESULT {
            const GUID* iid = pattern == UIA_GridPatternId            ? &uia::kIidGrid
                              : pattern == UIA_TablePatternId         ? &uia::kIidTable
                              : pattern == UIA_SelectionPatternId     ? &uia::kIidSelection
                              : pattern == UIA_GridItemPatternId      ? &uia::kIidGridItem
                              : pattern == UIA_TableItemPatternId     ? &uia::kIidTableItem
                              : pattern == UIA_SelectionItemPatternId ? &uia::kIidSelectionItem
                                                                      : nullptr;
            if (iid && FAILED(QueryInterface(*iid, reinterpret_cast<void**>(out)))) *out = nullptr;
            return S_OK;  // null: not supported here
        });
    }

    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
        if (!value) return E_POINTER;
        // VT_EMPTY left in place with S_OK means no value from this provider; the default cases
        // and an empty note rely on this.
        value->vt = VT_EMPTY;
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            if (place_.kind == Kind::grid) return gridProperty(g, property, value);
            if (place_.kind != Kind::cell) return headingProperty(g, property, value);
            GridCellFacts facts;
            // A cell the grid no longer reports, for instance one outside it, counts as
            // unavailable.
            if (!gridCellFacts(g.hwnd, place_.row, place_.column, facts)) return uia::kElementNotAvailable;
            switch (property) {
                case UIA_ControlTypePropertyId:
                    // Cells inside the header rows or header columns are header items: with one
                    // header row, cell (0, 5) is a header item and cell (1, 5) a data item.
                    setInt(value, isHeaderCell(g) ? uia::kHeaderItemControlType : uia::kDataItemControlType);
                    return S_OK;
                case UIA_NamePropertyId: return setString(value, facts.text);
                case UIA_HelpTextPropertyId: return facts.note.empty() ? S_OK : setString(value, facts.note);
                case UIA_AutomationIdPropertyId: return setString(value, automationId());
                // Only editable cells take keyboard focus, the same cells that gridSelectCell
                // accepts.
                case UIA_IsKeyboardFocusablePropertyId: setBool(value, facts.editable); return S_OK;
                case UIA_HasKeyboardFocusPropertyId: setBool(value, facts.focused); return S_OK;
                case UIA_IsOffscreenPropertyId: setBool(value, !facts.visible); return S_OK;
                case UIA_IsEnabledPropertyId: setBool(value, true); return S_OK;
                default: return S_OK;
            }
        });
    }

    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        if (!host) return E_POINTER;
        *host = nullptr;
        // Cells and headings are no windows, so they leave the host null; the root leaves it null
        // too when the UIA core lacks the function.
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            // The window's own element gives what the grid leaves to it (its handle, process, class).
            if (place_.kind != Kind::grid || !uiaCore().hostProviderFromHwnd) return S_OK;
            return uiaCore().hostProviderFromHwnd(g.hwnd, host);
        });
    }

    // ---- IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return onGridThread([&](const GridInfo&) -> HRESULT {
            // The grid's children are only its cells, in row-major order; headings are reached
            // through the table patterns and lead back up to the grid.
            Place to{};
            switch (direction) {
                case NavigateDirection_Parent:
                    if (place_.kind == Kind::grid) return S_OK;  // the host's parent
                    to = kGridPlace;
                    break;
                case NavigateDirection_FirstChild:
                case NavigateDirection_LastChild:
                    if (place_.kind != Kind::grid) return S_OK;
                    // With kGridRows 4 and kGridColumns 23, the last child is cell (3, 22).
                    to = direction == NavigateDirection_FirstChild ? cellPlace(0, 0)
                                                                   : cellPlace(kGridRows - 1, kGridColumns - 1);
                    break;
                case NavigateDirection_NextSibling:
                case NavigateDirection_PreviousSibling: {
                    // Headings are not among the grid's children, so they have no siblings.
                    if (place_.kind != Kind::cell) return S_OK;
                    // Siblings follow the row-major index and wrap between rows. Cell (0, 22) has
                    // index 22, so its next sibling is index 23, cell (1, 0). Cell (2, 1) has
                    // index 47, so its previous sibling is 46, cell (2, 0).
                    const int next = cellIndex() + (direction == NavigateDirection_NextSibling ? 1 : -1);
                    // Before the first cell or past the last one there is no sibling, which gives
                    // S_OK with null.
                    if (next < 0 || next >= kGridRows * kGridColumns) return S_OK;
                    to = cellPlace(next / kGridColumns, next % kGridColumns);
                    break;
                }
                default: return E_INVALIDARG;
            }
            // Every step makes a fresh element with one reference, handed to the caller.
            return answer(to, out);
        });
    }

    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
        if (!id) return E_POINTER;
        *id = nullptr;
        return onGridThread([&](const GridInfo&) -> HRESULT {
            if (place_.kind == Kind::grid) return S_OK;  // the host's window gives the root its id
            // The kind part keeps ids apart where indexes match: cell (0, 2) gives
            // {kAppendRuntimeId, 1, 2} and row heading 2 gives {kAppendRuntimeId, 3, 2}.
            const int parts[] = {uia::kAppendRuntimeId, static_cast<int>(place_.kind),
                                 place_.kind == Kind::cell         ? cellIndex()
                                 : place_.kind == Kind::rowHeading ? place_.row
                                                                   : place_.column};
            return intArray(parts, 3, id);
        });
    }

    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
        if (!rect) return E_POINTER;
        *rect = {};
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            RECT r{};
            // An unmeasurable place makes the element unavailable. Otherwise UiaRect takes left,
            // top, width and height: the screen RECT {10, 20, 110, 45} becomes {10, 20, 100, 25}.
            if (!screenRect(g, place_, r)) return uia::kElementNotAvailable;
            *rect = {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - r.left),
                     static_cast<double>(r.bottom - r.top)};
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
        if (!roots) return E_POINTER;
        *roots = nullptr;
        // The grid holds no embedded fragment roots, so the array stays null; going through
        // onGridThread still reports a destroyed grid.
        return onGridThread([](const GridInfo&) { return S_OK; });
    }

    HRESULT STDMETHODCALLTYPE SetFocus() override {
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            // A cell must first become the focus cell and the selection, which only editable cells
            // allow. Only then does the window take the keyboard focus, so the focus arrives with
            // that cell already current.
            if (place_.kind == Kind::cell && !gridSelectCell(g.hwnd, place_.row, place_.column))
                return uia::kInvalidOperation;
            // Headings cannot take focus; the grid itself needs only the window focus.
            if (place_.kind != Kind::grid && place_.kind != Kind::cell) return uia::kInvalidOperation;
            ::SetFocus(g.hwnd);
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
        if (!root) return E_POINTER;
        *root = nullptr;
        // Even the root answers with a new grid element rather than with itself.
        return onGridThread([&](const GridInfo&) -> HRESULT { return answer(kGridPlace, root); });
    }

    // ---- IRawElementProviderFragmentRoot (the grid)
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            GridCell cell{};
            // Coordinates are truncated to whole pixels; a point outside every cell gives S_OK
            // with null.
            const POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
            if (!gridCellAtPoint(g.hwnd, p, cell)) return S_OK;
            return answer(cellPlace(cell.row, cell.column), out);
        });
    }

    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            GridCellFacts facts;
            // An element comes back only for the focus cell, and only while the grid window has
            // the keyboard focus; otherwise the answer is null.
            if (!gridCellFacts(g.hwnd, g.focus.row, g.focus.column, facts) || !facts.focused) return S_OK;
            return answer(cellPlace(g.focus.row, g.focus.column), out);
        });
    }

    // ---- IGridProvider (the grid)
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        return onGridThread([&](const GridInfo&) -> HRESULT {
            // isCell checks the row and column, so a cell that does not exist gives E_INVALIDARG
            // rather than an element.
            if (!isCell(row, column)) return E_INVALIDARG;
            return answer(cellPlace(row, column), item);
        });
    }
    // These sizes are fixed and are reported only while the grid lives (see answerValue).
    HRESULT STDMETHODCALLTYPE get_RowCount(int* count) override { return answerValue(count, kGridRows); }
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) override { return answerValue(count, kGridColumns); }

    // ---- ITableProvider (the grid)
    HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** headers) override {
        // -1 asks headingArray for every heading that has words, not for one row's or column's.
        return headingArray(Kind::rowHeading, -1, headers);
    }
    HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** headers) override {
        return headingArray(Kind::columnHeading, -1, headers);
    }
    HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(uia::RowOrColumnMajor* major) override {
        return answerValue(major, uia::RowOrColumnMajor_RowMajor);
    }

    // ---- ISelectionProvider (the grid): the selected block, cell by cell
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** selection) override {
        if (!selection) return E_POINTER;
        *selection = nullptr;
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            // The array is sized for every cell, so even a block spanning the whole grid fits.
            Place places[kGridRows * kGridColumns];
            int n = 0;
            const CellRange& block = g.selection;
            // The block is walked row by row, left to right: rows 1..2 with columns 3..4 give (1,
            // 3), (1, 4), (2, 3) and (2, 4). Without a selection the loop never runs and n stays
            // 0.
            for (int r = block.top; g.hasSelection && r <= block.bottom; ++r)
                for (int c = block.left; c <= block.right; ++c) places[n++] = cellPlace(r, c);
            return elementArray(places, n, selection);
        });
    }
    // A block of several cells may be selected, and having no selection is allowed.
    HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* multiple) override { return answerValue(multiple, TRUE); }
    HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* required) override { return answerValue(required, FALSE); }

    // ---- IGridItemProvider (a cell)
    HRESULT STDMETHODCALLTYPE get_Row(int* row) override { return answerValue(row, place_.row); }
    // place_ is fixed when the element is made, so these read no grid state; the call still fails
    // once the grid is gone.
    HRESULT STDMETHODCALLTYPE get_Column(int* column) override { return answerValue(column, place_.column); }
    // A cell always spans exactly one row and one column.
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) override { return answerValue(span, 1); }
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) override { return answerValue(span, 1); }
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) override { return container(grid); }

    // ---- ITableItemProvider (a cell): its column's and its row's heading
    HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** headers) override {
        // This cell's index limits the answer to its own row's heading, and to none when this is a
        // header cell or the heading has no words.
        return headingArray(Kind::rowHeading, place_.row, headers);
    }
    HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** headers) override {
        return headingArray(Kind::columnHeading, place_.column, headers);
    }

    // ---- ISelectionItemProvider (an editable cell): one cell or a block at a time
    HRESULT STDMETHODCALLTYPE Select() override {
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            // This fails for any cell that gridSelectCell refuses.
            return gridSelectCell(g.hwnd, place_.row, place_.column) ? S_OK : uia::kInvalidOperation;
        });
    }
    // The selection is one block: a cell joins or leaves it only where it already is.
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return keepSelection(true); }
    // Removing a cell succeeds only when it is already outside the block; adding one succeeds only
    // when it is already inside.
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return keepSelection(false); }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) override {
        if (!selected) return E_POINTER;
        *selected = FALSE;
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            *selected = isSelected(g);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** grid) override {
        return container(grid);
    }

private:
    // Private, so only Release deletes. Dropping the Link here makes the Link outlive every
    // element of its grid, and it is freed along with the last one.
    ~Element() { releaseLink(link_); }

    // Runs work(g) on the grid's thread (UI Automation calls on threads of
    // its own) with the state of the grid, while it lives; its code is made
    // once, whichever thread runs it.
    template <typename Work>
    HRESULT onGridThread(Work&& work) const {
        // The result stays kElementNotAvailable when the task runs but finds no live grid, either
        // because the handle was cleared or because liveGrid rejects it.
        HRESULT result = uia::kElementNotAvailable;
        auto task = [&] {
            if (const GridInfo* g = link_->grid ? liveGrid(link_->grid) : nullptr) result = work(*g);
        };
        // GridThreadCall carries a plain function pointer and a context. The capture-less lambda
        // converts to that pointer and casts the context back to the task.
        GridThreadCall call{[](void* t) { (*static_cast<decltype(task)*>(t))(); }, &task};
        // A timed-out call gives kTimeout; a window already gone gives kElementNotAvailable.
        switch (runOnGridThread(link_->grid, call)) {
            case GridCallResult::ran: return result;
            case GridCallResult::gone: return uia::kElementNotAvailable;
            case GridCallResult::timedOut: return uia::kTimeout;
        }
        return result;
    }

    // A fixed answer, given while the grid lives.
    template <typename Value, typename Out>
    HRESULT answerValue(Out* out, Value value) const {
        // The value is written first; the return value still says whether the grid lives.
        if (!out) return E_POINTER;
        *out = value;
        return onGridThread([](const GridInfo&) { return S_OK; });
    }

    // Row-major index over all cells, the order Navigate walks: (2, 1) with 23 columns is 2 * 23 +
    // 1 = 47.
    int cellIndex() const { return place_.row * kGridColumns + place_.column; }

    bool isSelected(const GridInfo& g) const {
        // The selection is a single block, so membership is a test of the cell against its edges.
        return g.hasSelection && contains(g.selection, place_.row, place_.column);
    }

    // "R2C1" for a cell, "C1Heading" and "R2Heading" for the headings.
    std::wstring automationId() const {
        std::wstring id;
        // A column heading has no row part and a row heading no column part; the kind decides
        // which letters appear.
        if (place_.kind != Kind::columnHeading) {
            id += L'R';
            appendNumber(id, place_.row);
        }
        if (place_.kind != Kind::rowHeading) {
            id += L'C';
            appendNumber(id, place_.column);
        }
        if (place_.kind != Kind::cell) id += L"Heading";
        return id;
    }

    bool isHeaderCell(const GridInfo& g) const {
        return place_.row < g.headings.headerRows || place_.column < g.headings.headerColumns;
    }

    // The words of a heading; empty where there are none.
    static const std::string& headingWords(const GridInfo& g, Kind kind, int index) {
        // index must lie within the heading lists; callers pass only indexes below kGridRows or
        // kGridColumns.
        return kind == Kind::rowHeading ? g.headings.rows[index] : g.headings.columns[index];
    }

    HRESULT gridProperty(const GridInfo& g, PROPERTYID property, VARIANT* value) const {
        switch (property) {
            case UIA_ControlTypePropertyId: setInt(value, uia::kDataGridControlType); return S_OK;
            // Names in GridInfo are narrow strings, passed through widenGbk before they reach the
            // VARIANT.
            case UIA_NamePropertyId: return setString(value, widenGbk(g.headings.name));
            case UIA_IsKeyboardFocusablePropertyId: setBool(value, true); return S_OK;
            // Win32 GetFocus reports the focus window of the calling thread's queue, which is one
            // reason this runs on the grid's thread.
            case UIA_HasKeyboardFocusPropertyId: setBool(value, ::GetFocus() == g.hwnd); return S_OK;
            default: return S_OK;  // the host's window answers the rest
        }
    }

    HRESULT headingProperty(const GridInfo& g, PROPERTYID property, VARIANT* value) const {
        const bool row = place_.kind == Kind::rowHeading;
        const int index = row ? place_.row : place_.column;
        RECT r{};
        switch (property) {
            case UIA_ControlTypePropertyId: setInt(value, uia::kHeaderItemControlType); return S_OK;
            case UIA_NamePropertyId: return setString(value, widenGbk(headingWords(g, place_.kind, index)));
            case UIA_AutomationIdPropertyId: return setString(value, automationId());
            case UIA_IsKeyboardFocusablePropertyId:
            // Headings never take keyboard focus.
            case UIA_HasKeyboardFocusPropertyId: setBool(value, false); return S_OK;
            // A heading counts as offscreen when its header cells cannot be measured or cover
            // nothing, e.g. a row heading when there are no header columns.
            case UIA_IsOffscreenPropertyId: setBool(value, !screenRect(g, place_, r) || isEmpty(r)); return S_OK;
            case UIA_IsEnabledPropertyId: setBool(value, true); return S_OK;
            default: return S_OK;
        }
    }

    // On the screen: the grid's client area, a cell, or a heading's header
    // cells (a column's in the header rows, a row's in the header columns).
    bool screenRect(const GridInfo& g, const Place& place, RECT& out) const {
        GridCellFacts facts;
        switch (place.kind) {
            case Kind::grid: return gridScreenRect(g.hwnd, out);
            case Kind::cell:
                if (!gridCellFacts(g.hwnd, place.row, place.column, facts)) return false;
                out = facts.screen;
                return true;
            case Kind::columnHeading:
            case Kind::rowHeading: {
                const bool row = place.kind == Kind::rowHeading;
                // A column heading spans the header rows of its column: with two header rows,
                // column heading 5 covers cells (0, 5) and (1, 5).
                const int count = row ? g.headings.headerColumns : g.headings.headerRows;
                // With zero header cells this empty rectangle stays as the result, and the
                // function still returns true.
                out = {};
                for (int i = 0; i < count; ++i) {
                    // One header cell that the grid does not report fails the whole heading.
                    if (!gridCellFacts(g.hwnd, row ? place.row : i, row ? i : place.column, facts)) return false;
                    out = unionOf(out, facts.screen);
                }
                return true;
            }
        }
        return false;
    }

    template <typename Interface>
    HRESULT answer(const Place& place, Interface** out) const {
        // The one reference from make goes to the caller. static_cast picks the right base
        // subobject, which reinterpreting the pointer would not do under multiple inheritance.
        Element* e = make(place);
        if (!e) return E_OUTOFMEMORY;
        *out = static_cast<Interface*>(e);
        return S_OK;
    }

    HRESULT container(IRawElementProviderSimple** grid) const {
        if (!grid) return E_POINTER;
        *grid = nullptr;
        // Both GridItem and SelectionItem name the root grid as container.
        return onGridThread([&](const GridInfo&) -> HRESULT { return answer(kGridPlace, grid); });
    }

    HRESULT keepSelection(bool wanted) const {
        // Nothing is ever changed: the call succeeds only when the request already holds, that is,
        // adding a selected cell or removing an unselected one.
        return onGridThread(
            [&](const GridInfo& g) -> HRESULT { return isSelected(g) == wanted ? S_OK : uia::kInvalidOperation; });
    }

    // The headings of one kind that have words: all of them (`only` -1), or
    // the one of a data cell's row or column (none for a header cell).
    HRESULT headingArray(Kind kind, int only, SAFEARRAY** out) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        return onGridThread([&](const GridInfo& g) -> HRESULT {
            Place places[kGridColumns];
            int n = 0;
            const int count = kind == Kind::rowHeading ? kGridRows : kGridColumns;
            for (int i = 0; i < count; ++i) {
                // With `only` set, every index but that one is skipped, and all of them are
                // skipped when this element is a header cell. With -1, short-circuiting leaves
                // isHeaderCell unread, so the root's -1 place never matters.
                if (only >= 0 && (i != only || isHeaderCell(g))) continue;
                // Headings without words are left out, so an unlabeled row or column has no
                // heading element.
                if (headingWords(g, kind, i).empty()) continue;
                // The unused coordinate is -1, since automationId and GetRuntimeId read only the
                // heading's own index.
                places[n++] = kind == Kind::rowHeading ? Place{kind, i, -1} : Place{kind, -1, i};
            }
            return elementArray(places, n, out);
        });
    }

    // A SAFEARRAY of VT_UNKNOWN, one element for each place.
    HRESULT elementArray(const Place* places, int n, SAFEARRAY** out) const {
        // The array is zero-filled so the release loop below can walk every slot and skip those
        // never made.
        IUnknown* elements[kGridRows * kGridColumns] = {};
        HRESULT hr = S_OK;
        // The loop stops at the first failed make; elements already made are still released below.
        for (int i = 0; i < n && SUCCEEDED(hr); ++i) {
            elements[i] = static_cast<IRawElementProviderSimple*>(make(places[i]));
            if (!elements[i]) hr = E_OUTOFMEMORY;
        }
        if (SUCCEEDED(hr)) hr = unknownArray(elements, n, out);
        for (IUnknown* e : elements)
            if (e) e->Release();  // the array holds its own references
        return hr;
    }

    // Starts at 1 for the creator; make, answer and QueryInterface rely on that count.
    LONG refs_ = 1;
    // Shared with every element of the same grid.
    Link* link_;
    Place place_;
};

// Valid only for a root that createGridAutomation made, because the cast assumes the object is an
// Element.
Element* elementOf(IRawElementProviderSimple* root) { return static_cast<Element*>(root); }

}  // namespace

// Returns null when the UIA core cannot be used, when uiaValuesUsable fails, or when memory runs
// out.
IRawElementProviderSimple* createGridAutomation(HWND grid) {
    if (!uiaCore().usable() || !uiaValuesUsable()) return nullptr;
    Link* link = new (std::nothrow) Link;
    if (!link) return nullptr;
    link->grid = grid;
    Element* root = new (std::nothrow) Element(link, kGridPlace);
    // The Link starts at 1, the root's constructor raises it to 2, and this brings it back to 1,
    // held by the root alone. Without a root it falls from 1 to 0 and is freed.
    releaseLink(link);  // the root holds it now, if there is one
    return root;
}

// Hands the root to the UIA core's returnRawElementProvider for this WM_GETOBJECT, then passes the
// result to keepAnswer together with the window and flags.
LRESULT gridAutomationResult(HWND grid, IRawElementProviderSimple* root, WPARAM flags, LPARAM objectId) {
    // Wine answers with LresultFromObject's atoms here too: the same bound holds.
    return keepAnswer(grid, uiaCore().returnRawElementProvider(grid, flags, objectId, root), IID_IUnknown, flags);
}

// A null root means createGridAutomation failed, so there is nothing to cut off.
void gridAutomationDisconnect(HWND grid, IRawElementProviderSimple* root) {
    if (!root) return;
    dropAnswers(grid);
    // With the handle cleared on the shared Link, every element of this grid, including ones that
    // readers still hold, skips its work in onGridThread.
    elementOf(root)->link()->grid = nullptr;
    // The documented way to say that the window's elements are gone.
    uiaCore().returnRawElementProvider(grid, 0, 0, nullptr);
}

// True only when the UIA core is usable, both functions were loaded and clientsAreListening
// reports a listener. The pointer checks come first, so a missing function is never called.
bool gridAutomationListening() {
    const uia::Core& core = uiaCore();
    return core.usable() && core.clientsAreListening && core.raiseAutomationEvent && core.clientsAreListening();
}

// Builds a temporary element for the cell, raises the focus event on it and drops the reference
// that make gave. A missing root, a missing function or a failed allocation raises nothing.
void gridAutomationFocusChanged(IRawElementProviderSimple* root, int row, int column) {
    if (!root || !uiaCore().raiseAutomationEvent) return;
    Element* cell = elementOf(root)->make(cellPlace(row, column));
    if (!cell) return;
    uiaCore().raiseAutomationEvent(cell, uia::kFocusChangedEvent);
    cell->Release();
}

void gridAutomationNameChanged(IRawElementProviderSimple* root, int row, int column, const std::wstring& before,
                               const std::wstring& after) {
    const uia::Core& core = uiaCore();
    if (!root || !core.raisePropertyChangedEvent) return;
    Element* cell = elementOf(root)->make(cellPlace(row, column));
    if (!cell) return;
    // Zero-initialized VARIANTs are VT_EMPTY, so clearValue below works even on one that setString
    // never filled.
    VARIANT old{};
    VARIANT now{};
    // The event is raised only when both strings were stored.
    if (SUCCEEDED(setString(&old, before)) && SUCCEEDED(setString(&now, after)))
        core.raisePropertyChangedEvent(cell, UIA_NamePropertyId, old, now);
    // Both values are cleared whatever happened above, releasing what setString stored.
    clearValue(&old);
    clearValue(&now);
    cell->Release();
}
