#include "shell/grid_automation.h"

#include <algorithm>
#include <new>

#include "platform/win32_fonts.h"
#include "shell/gbk.h"
#include "shell/grid_accessible.h"
#include "shell/grid_internal.h"

using namespace grid_internal;

// ---- The library's functions ---------------------------------------------------

namespace {

template <typename Function>
void bind(HMODULE library, const char* name, Function& function) {
    function = libraryFunction<Function>(library, name);
}

uia::Core loadCore() {
    uia::Core core{};
    HMODULE library = loadSystemLibrary(L"uiautomationcore.dll");
    if (!library) return core;
    bind(library, "UiaReturnRawElementProvider", core.returnRawElementProvider);
    bind(library, "UiaHostProviderFromHwnd", core.hostProviderFromHwnd);
    bind(library, "UiaRaiseAutomationEvent", core.raiseAutomationEvent);
    bind(library, "UiaRaiseAutomationPropertyChangedEvent", core.raisePropertyChangedEvent);
    bind(library, "UiaClientsAreListening", core.clientsAreListening);
    return core;
}

const uia::Core* g_testCore = nullptr;

// oleaut32 for strings and arrays, loaded as the MSAA side loads it.
struct OleAut {
    decltype(&SysAllocStringLen) sysAllocStringLen;
    decltype(&SysFreeString) sysFreeString;
    decltype(&SafeArrayCreateVector) safeArrayCreateVector;
    decltype(&SafeArrayPutElement) safeArrayPutElement;
    decltype(&SafeArrayDestroy) safeArrayDestroy;
};

const OleAut* oleAut() {
    static const OleAut functions = [] {
        OleAut f{};
        HMODULE library = loadSystemLibrary(L"oleaut32.dll");
        bind(library, "SysAllocStringLen", f.sysAllocStringLen);
        bind(library, "SysFreeString", f.sysFreeString);
        bind(library, "SafeArrayCreateVector", f.safeArrayCreateVector);
        bind(library, "SafeArrayPutElement", f.safeArrayPutElement);
        bind(library, "SafeArrayDestroy", f.safeArrayDestroy);
        return f;
    }();
    const bool whole = functions.sysAllocStringLen && functions.sysFreeString && functions.safeArrayCreateVector &&
                       functions.safeArrayPutElement && functions.safeArrayDestroy;
    return whole ? &functions : nullptr;
}

}  // namespace

const uia::Core& uiaCore() {
    if (g_testCore) return *g_testCore;
    static const uia::Core core = loadCore();
    return core;
}

void useUiaCore(const uia::Core* core) { g_testCore = core; }

// ---- The elements ----------------------------------------------------------------

namespace {

enum class Kind { grid, cell, columnHeading, rowHeading };

// Which part of the grid an element stands for: a cell (row, column), the
// heading of a column or of a row (its index in `row` or `column`).
struct Place {
    Kind kind;
    int row;
    int column;
};

constexpr Place kGridPlace{Kind::grid, -1, -1};
Place cellPlace(int row, int column) { return {Kind::cell, row, column}; }

// Shared by every element of one grid: the window they speak for, null once
// it is destroyed.
struct Link {
    LONG refs = 1;
    HWND grid = nullptr;
};

// UI Automation may let go of an element on a thread of its own: the counts
// are interlocked, and the last release touches nothing but the counts.
void releaseLink(Link* link) {
    if (InterlockedDecrement(&link->refs) == 0) delete link;
}

HRESULT allocString(const std::wstring& text, BSTR* out) {
    *out = oleAut()->sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void setBool(VARIANT* v, bool value) {
    v->vt = VT_BOOL;
    v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void setInt(VARIANT* v, int value) {
    v->vt = VT_I4;
    v->lVal = value;
}

HRESULT setString(VARIANT* v, const std::wstring& text) {
    BSTR b = nullptr;
    if (HRESULT hr = allocString(text, &b); FAILED(hr)) return hr;
    v->vt = VT_BSTR;
    v->bstrVal = b;
    return S_OK;
}

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The smallest rectangle around both; an empty one adds nothing.
RECT unionOf(const RECT& a, const RECT& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// An index's digits, without the wide stdio that std::to_wstring brings in.
void appendNumber(std::wstring& out, int n) {
    if (n >= 10) appendNumber(out, n / 10);
    out += static_cast<wchar_t>(L'0' + n % 10);
}

// ---- Work on the grid's thread ------------------------------------------------------
//
// Wine 8 calls a provider on threads of its own, and Windows may too unless
// the provider asks for COM threading, which deadlocks Wine 8's UiaNavigate.
// The grid's state belongs to its thread, and only that thread can move its
// focus, so every element method runs there: called elsewhere, it sends the
// grid kGridAutomationCall with the number of its call, which waits in this
// table. The message carries no pointer: another program that sends it
// finds no call of its own to run.

struct Call {
    void (*run)(void* work);
    void* work;
};

class CallTable {
public:
    CallTable() { InitializeCriticalSection(&lock_); }
    CallTable(const CallTable&) = delete;
    CallTable& operator=(const CallTable&) = delete;

    // A number for `call` while it waits; 0 when every place is taken.
    WPARAM add(Call* call) {
        Guard guard(lock_);
        for (Entry& e : entries_) {
            if (e.call) continue;
            if (++last_ == 0) ++last_;  // 0 names no call
            e = {last_, call, false};
            return e.number;
        }
        return 0;
    }

    // On the grid's thread: runs the waiting call of that number, if any.
    bool run(WPARAM number) {
        Call* call = nullptr;
        {
            Guard guard(lock_);
            Entry* e = find(number);
            if (!e || e->running) return false;
            e->running = true;
            call = e->call;
        }
        call->run(call->work);
        Guard guard(lock_);
        *find(number) = {};
        return true;
    }

    // For the caller once its send returns: true when the call ran, false
    // when it never will. A call that is running now is waited for, since it
    // writes into the caller's frame.
    bool settle(WPARAM number) {
        for (;;) {
            {
                Guard guard(lock_);
                Entry* e = find(number);
                if (!e) return true;
                if (!e->running) {
                    *e = {};
                    return false;
                }
            }
            Sleep(1);
        }
    }

private:
    struct Guard {
        explicit Guard(CRITICAL_SECTION& s) : section(s) { EnterCriticalSection(&section); }
        ~Guard() { LeaveCriticalSection(&section); }
        CRITICAL_SECTION& section;
    };
    struct Entry {
        WPARAM number = 0;
        Call* call = nullptr;
        bool running = false;
    };
    Entry* find(WPARAM number) {
        for (Entry& e : entries_)
            if (e.call && e.number == number) return &e;
        return nullptr;
    }
    CRITICAL_SECTION lock_;
    WPARAM last_ = 0;
    Entry entries_[64];  // one for each waiting thread: UI Automation uses a few
};

// Made before main, while the process has one thread.
CallTable g_calls;

// Runs `call` on `grid`'s thread, where it sets `result`, and gives
// `result`; UIA_E_ELEMENTNOTAVAILABLE once the grid is gone, UIA_E_TIMEOUT
// when its thread does not take the call in time.
HRESULT runOnGridThread(HWND grid, Call& call, const HRESULT& result) {
    const DWORD owner = grid ? GetWindowThreadProcessId(grid, nullptr) : 0;
    if (owner == 0) return uia::kElementNotAvailable;
    if (owner == GetCurrentThreadId()) {
        call.run(call.work);
        return result;
    }
    const WPARAM number = g_calls.add(&call);
    if (number == 0) return uia::kTimeout;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(grid, kGridAutomationCall, number, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kCallMilliseconds,
                        &answer);
    if (g_calls.settle(number)) return result;
    return IsWindow(grid) ? uia::kTimeout : uia::kElementNotAvailable;
}

// `work` (which returns an HRESULT) as a call on the grid's thread; its
// code is made once, whichever thread runs it.
template <typename Work>
HRESULT onGridThread(HWND grid, Work&& work) {
    HRESULT result = uia::kElementNotAvailable;
    auto task = [&] { result = work(); };
    Call call{[](void* t) { (*static_cast<decltype(task)*>(t))(); }, &task};
    return runOnGridThread(grid, call, result);
}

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
    Element(Link* link, Place place) : link_(link), place_(place) { InterlockedIncrement(&link_->refs); }

    Link* link() const { return link_; }

    // A new element of the same grid, with one reference; null when memory runs out.
    Element* make(Place place) const { return new (std::nothrow) Element(link_, place); }

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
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
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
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

    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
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
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!value) return E_POINTER;
            value->vt = VT_EMPTY;
            const GridInfo* g = alive();
            if (!g) return uia::kElementNotAvailable;
            if (place_.kind == Kind::grid) return gridProperty(*g, property, value);
            if (place_.kind != Kind::cell) return headingProperty(*g, property, value);
            GridCellFacts facts;
            if (!gridCellFacts(link_->grid, place_.row, place_.column, facts)) return uia::kElementNotAvailable;
            switch (property) {
                case UIA_ControlTypePropertyId:
                    setInt(value, isHeaderCell(*g) ? uia::kHeaderItemControlType : uia::kDataItemControlType);
                    return S_OK;
                case UIA_NamePropertyId: return setString(value, facts.text);
                case UIA_HelpTextPropertyId: return facts.note.empty() ? S_OK : setString(value, facts.note);
                case UIA_AutomationIdPropertyId: return setString(value, automationId());
                case UIA_IsKeyboardFocusablePropertyId: setBool(value, facts.editable); return S_OK;
                case UIA_HasKeyboardFocusPropertyId: setBool(value, facts.focused); return S_OK;
                case UIA_IsOffscreenPropertyId: setBool(value, !facts.visible); return S_OK;
                case UIA_IsEnabledPropertyId: setBool(value, true); return S_OK;
                default: return S_OK;
            }
        });
    }

    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!host) return E_POINTER;
            *host = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            // The window's own element gives what the grid leaves to it (its handle, process, class).
            if (place_.kind != Kind::grid || !uiaCore().hostProviderFromHwnd) return S_OK;
            return uiaCore().hostProviderFromHwnd(link_->grid, host);
        });
    }

    // ---- IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            Place to{};
            const int index = place_.row * kGridColumns + place_.column;  // a cell's, in row order
            const int lastIndex = kGridRows * kGridColumns - 1;
            switch (direction) {
                case NavigateDirection_Parent:
                    if (place_.kind == Kind::grid) return S_OK;  // the host's parent
                    to = kGridPlace;
                    break;
                case NavigateDirection_FirstChild:
                case NavigateDirection_LastChild:
                    if (place_.kind != Kind::grid) return S_OK;
                    to = direction == NavigateDirection_FirstChild ? cellPlace(0, 0)
                                                                   : cellPlace(kGridRows - 1, kGridColumns - 1);
                    break;
                case NavigateDirection_NextSibling:
                case NavigateDirection_PreviousSibling: {
                    // Headings are not among the grid's children, so they have no siblings.
                    if (place_.kind != Kind::cell) return S_OK;
                    const int next = index + (direction == NavigateDirection_NextSibling ? 1 : -1);
                    if (next < 0 || next > lastIndex) return S_OK;
                    to = cellPlace(next / kGridColumns, next % kGridColumns);
                    break;
                }
                default: return E_INVALIDARG;
            }
            return answer(to, out);
        });
    }

    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!id) return E_POINTER;
            *id = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            if (place_.kind == Kind::grid) return S_OK;  // the host's window gives the root its id
            const int parts[] = {uia::kAppendRuntimeId, static_cast<int>(place_.kind),
                                 place_.kind == Kind::cell         ? place_.row * kGridColumns + place_.column
                                 : place_.kind == Kind::rowHeading ? place_.row
                                                                   : place_.column};
            return intArray(parts, 3, id);
        });
    }

    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!rect) return E_POINTER;
            *rect = {};
            const GridInfo* g = alive();
            if (!g) return uia::kElementNotAvailable;
            RECT r{};
            if (!screenRect(*g, place_, r)) return uia::kElementNotAvailable;
            *rect = {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - r.left),
                     static_cast<double>(r.bottom - r.top)};
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!roots) return E_POINTER;
            *roots = nullptr;
            return alive() ? S_OK : uia::kElementNotAvailable;
        });
    }

    HRESULT STDMETHODCALLTYPE SetFocus() override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!alive()) return uia::kElementNotAvailable;
            if (place_.kind == Kind::cell && !gridSelectCell(link_->grid, place_.row, place_.column))
                return uia::kInvalidOperation;
            if (place_.kind != Kind::grid && place_.kind != Kind::cell) return uia::kInvalidOperation;
            ::SetFocus(link_->grid);
            return S_OK;
        });
    }

    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!root) return E_POINTER;
            *root = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            Element* e = make(kGridPlace);
            if (!e) return E_OUTOFMEMORY;
            *root = static_cast<IRawElementProviderFragmentRoot*>(e);
            return S_OK;
        });
    }

    // ---- IRawElementProviderFragmentRoot (the grid)
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            GridCell cell{};
            const POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
            if (!gridCellAtPoint(link_->grid, p, cell)) return S_OK;
            return answer(cellPlace(cell.row, cell.column), out);
        });
    }

    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            const GridCell f = gridFocusCell(link_->grid);
            GridCellFacts facts;
            if (!gridCellFacts(link_->grid, f.row, f.column, facts) || !facts.focused) return S_OK;
            return answer(cellPlace(f.row, f.column), out);
        });
    }

    // ---- IGridProvider (the grid)
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** item) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!item) return E_POINTER;
            *item = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            if (!isCell(row, column)) return E_INVALIDARG;
            return answer(cellPlace(row, column), item);
        });
    }
    HRESULT STDMETHODCALLTYPE get_RowCount(int* count) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return number(count, kGridRows); });
    }
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return number(count, kGridColumns); });
    }

    // ---- ITableProvider (the grid)
    HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** headers) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return headingArray(Kind::rowHeading, -1, headers); });
    }
    HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** headers) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return headingArray(Kind::columnHeading, -1, headers); });
    }
    HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(uia::RowOrColumnMajor* major) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!major) return E_POINTER;
            *major = uia::RowOrColumnMajor_RowMajor;
            return alive() ? S_OK : uia::kElementNotAvailable;
        });
    }

    // ---- ISelectionProvider (the grid): the selected block, cell by cell
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** selection) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!selection) return E_POINTER;
            *selection = nullptr;
            if (!alive()) return uia::kElementNotAvailable;
            RECT block{};
            const bool any = gridSelection(link_->grid, block);
            Place places[kGridRows * kGridColumns];
            int n = 0;
            for (int r = block.top; any && r <= block.bottom; ++r)
                for (int c = block.left; c <= block.right; ++c) places[n++] = cellPlace(r, c);
            return elementArray(places, n, selection);
        });
    }
    HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* multiple) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return flag(multiple, true); });
    }
    HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* required) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return flag(required, false); });
    }

    // ---- IGridItemProvider (a cell)
    HRESULT STDMETHODCALLTYPE get_Row(int* row) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return number(row, place_.row); });
    }
    HRESULT STDMETHODCALLTYPE get_Column(int* column) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return number(column, place_.column); });
    }
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return number(span, 1); });
    }
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return number(span, 1); });
    }
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return container(grid); });
    }

    // ---- ITableItemProvider (a cell): its column's and its row's heading
    HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** headers) override {
        return onGridThread(link_->grid,
                            [&]() -> HRESULT { return headingArray(Kind::rowHeading, place_.row, headers); });
    }
    HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** headers) override {
        return onGridThread(link_->grid,
                            [&]() -> HRESULT { return headingArray(Kind::columnHeading, place_.column, headers); });
    }

    // ---- ISelectionItemProvider (an editable cell): one cell or a block at a time
    HRESULT STDMETHODCALLTYPE Select() override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!alive()) return uia::kElementNotAvailable;
            return gridSelectCell(link_->grid, place_.row, place_.column) ? S_OK : uia::kInvalidOperation;
        });
    }
    // The selection is one block: a cell joins or leaves it only where it already is.
    HRESULT STDMETHODCALLTYPE AddToSelection() override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return keepSelection(true); });
    }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return keepSelection(false); });
    }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) override {
        return onGridThread(link_->grid, [&]() -> HRESULT {
            if (!selected) return E_POINTER;
            *selected = FALSE;
            GridCellFacts facts;
            if (!alive() || !gridCellFacts(link_->grid, place_.row, place_.column, facts))
                return uia::kElementNotAvailable;
            *selected = facts.selected;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** grid) override {
        return onGridThread(link_->grid, [&]() -> HRESULT { return container(grid); });
    }

private:
    ~Element() { releaseLink(link_); }

    // The grid, while it lives.
    const GridInfo* alive() const { return link_->grid ? liveGrid(link_->grid) : nullptr; }

    // "R2C1" for a cell, "C1Heading" and "R2Heading" for the headings.
    std::wstring automationId() const {
        std::wstring id;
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
        return kind == Kind::rowHeading ? g.headings.rows[index] : g.headings.columns[index];
    }

    HRESULT gridProperty(const GridInfo& g, PROPERTYID property, VARIANT* value) const {
        switch (property) {
            case UIA_ControlTypePropertyId: setInt(value, uia::kDataGridControlType); return S_OK;
            case UIA_NamePropertyId: return setString(value, widenGbk(g.headings.name));
            case UIA_IsKeyboardFocusablePropertyId: setBool(value, true); return S_OK;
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
            case UIA_HasKeyboardFocusPropertyId: setBool(value, false); return S_OK;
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
            case Kind::grid: return gridScreenRect(link_->grid, out);
            case Kind::cell:
                if (!gridCellFacts(link_->grid, place.row, place.column, facts)) return false;
                out = facts.screen;
                return true;
            case Kind::columnHeading:
            case Kind::rowHeading: {
                const bool row = place.kind == Kind::rowHeading;
                const int count = row ? g.headings.headerColumns : g.headings.headerRows;
                out = {};
                for (int i = 0; i < count; ++i) {
                    if (!gridCellFacts(link_->grid, row ? place.row : i, row ? i : place.column, facts)) return false;
                    out = unionOf(out, facts.screen);
                }
                return true;
            }
        }
        return false;
    }

    template <typename Interface>
    HRESULT answer(const Place& place, Interface** out) const {
        Element* e = make(place);
        if (!e) return E_OUTOFMEMORY;
        *out = static_cast<Interface*>(e);
        return S_OK;
    }

    HRESULT container(IRawElementProviderSimple** grid) const {
        if (!grid) return E_POINTER;
        *grid = nullptr;
        if (!alive()) return uia::kElementNotAvailable;
        return answer(kGridPlace, grid);
    }

    HRESULT number(int* out, int value) const {
        if (!out) return E_POINTER;
        *out = value;
        return alive() ? S_OK : uia::kElementNotAvailable;
    }

    HRESULT flag(BOOL* out, bool value) const {
        if (!out) return E_POINTER;
        *out = value ? TRUE : FALSE;
        return alive() ? S_OK : uia::kElementNotAvailable;
    }

    HRESULT keepSelection(bool wanted) {
        BOOL selected = FALSE;
        if (HRESULT hr = get_IsSelected(&selected); FAILED(hr)) return hr;
        return (selected != FALSE) == wanted ? S_OK : uia::kInvalidOperation;
    }

    // The headings of one kind that have words: all of them (`only` -1), or
    // the one of a data cell's row or column (none for a header cell).
    HRESULT headingArray(Kind kind, int only, SAFEARRAY** out) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        const GridInfo* g = alive();
        if (!g) return uia::kElementNotAvailable;
        Place places[kGridColumns];
        int n = 0;
        const int count = kind == Kind::rowHeading ? kGridRows : kGridColumns;
        for (int i = 0; i < count; ++i) {
            if (only >= 0 && (i != only || isHeaderCell(*g))) continue;
            if (headingWords(*g, kind, i).empty()) continue;
            places[n++] = kind == Kind::rowHeading ? Place{kind, i, -1} : Place{kind, -1, i};
        }
        return elementArray(places, n, out);
    }

    // A SAFEARRAY of VT_UNKNOWN, one element for each place.
    HRESULT elementArray(const Place* places, int n, SAFEARRAY** out) const {
        const OleAut* ole = oleAut();
        if (!ole) return E_OUTOFMEMORY;
        SAFEARRAY* array = ole->safeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(n));
        if (!array) return E_OUTOFMEMORY;
        for (LONG i = 0; i < n; ++i) {
            Element* e = make(places[i]);
            // The array takes its own reference.
            const HRESULT hr =
                e ? ole->safeArrayPutElement(array, &i, static_cast<IRawElementProviderSimple*>(e)) : E_OUTOFMEMORY;
            if (e) e->Release();
            if (FAILED(hr)) {
                ole->safeArrayDestroy(array);
                return hr;
            }
        }
        *out = array;
        return S_OK;
    }

    static HRESULT intArray(const int* values, int n, SAFEARRAY** out) {
        const OleAut* ole = oleAut();
        if (!ole) return E_OUTOFMEMORY;
        SAFEARRAY* array = ole->safeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(n));
        if (!array) return E_OUTOFMEMORY;
        for (LONG i = 0; i < n; ++i) {
            LONG v = values[i];
            if (FAILED(ole->safeArrayPutElement(array, &i, &v))) {
                ole->safeArrayDestroy(array);
                return E_OUTOFMEMORY;
            }
        }
        *out = array;
        return S_OK;
    }

    LONG refs_ = 1;
    Link* link_;
    Place place_;
};

Element* elementOf(IRawElementProviderSimple* root) { return static_cast<Element*>(root); }

}  // namespace

IRawElementProviderSimple* createGridAutomation(HWND grid) {
    if (!uiaCore().usable() || !oleAut()) return nullptr;
    Link* link = new (std::nothrow) Link;
    if (!link) return nullptr;
    link->grid = grid;
    Element* root = new (std::nothrow) Element(link, kGridPlace);
    releaseLink(link);  // the root holds it now, if there is one
    return root;
}

LRESULT gridAutomationResult(HWND grid, IRawElementProviderSimple* root, WPARAM flags, LPARAM objectId) {
    return uiaCore().returnRawElementProvider(grid, flags, objectId, root);
}

void gridAutomationDisconnect(HWND grid, IRawElementProviderSimple* root) {
    if (!root) return;
    elementOf(root)->link()->grid = nullptr;
    // The documented way to say that the window's elements are gone.
    uiaCore().returnRawElementProvider(grid, 0, 0, nullptr);
}

bool gridAutomationListening() {
    const uia::Core& core = uiaCore();
    return core.usable() && core.clientsAreListening && core.raiseAutomationEvent && core.clientsAreListening();
}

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
    const OleAut* ole = oleAut();
    if (!root || !core.raisePropertyChangedEvent || !ole) return;
    Element* cell = elementOf(root)->make(cellPlace(row, column));
    if (!cell) return;
    VARIANT old{};
    VARIANT now{};
    if (SUCCEEDED(setString(&old, before)) && SUCCEEDED(setString(&now, after)))
        core.raisePropertyChangedEvent(cell, UIA_NamePropertyId, old, now);
    if (old.vt == VT_BSTR) ole->sysFreeString(old.bstrVal);
    if (now.vt == VT_BSTR) ole->sysFreeString(now.bstrVal);
    cell->Release();
}

LRESULT gridAutomationRunCall(WPARAM number) { return g_calls.run(number) ? 1 : 0; }
