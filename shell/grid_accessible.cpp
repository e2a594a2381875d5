/*
 * Exposes the grid window to screen readers through MSAA: createGridAccessible makes a table
 * object, and each row or cell a reader asks for becomes another GridObject whose Node names its
 * part. All objects of one table share a Link that holds the window handle and a doubly linked
 * list of the live objects. When the grid goes away, gridAccessibleDisconnect uses that list to
 * cut every object off, and afterwards their methods report CO_E_OBJNOTCONNECTED. The IAccessible
 * methods turn a child ID into a Node and query the grid through the gridCell* functions at the
 * end of the file, which read live grid state and return screen coordinates. No object is created
 * until the OLE functions are bound.
 */
#include "shell/grid_accessible.h"

#include <new>

#include "platform/win32_fonts.h"
#include "shell/gbk.h"
#include "shell/grid_internal.h"
#include "shell/object_answers.h"

namespace {

// oleacc, ole32 and oleaut32 are loaded at the first WM_GETOBJECT, by their
// full paths in the system folder: imported, they would be mapped at every
// start, on the way to the first visible window, for a screen reader that
// most runs never have. Loaded once, never unloaded.
struct OleFunctions {
    // Each pointer has the exact type of the SDK declaration, so calls through it are checked like
    // calls to the imported function.
    decltype(&LresultFromObject) lresultFromObject;
    decltype(&AccessibleObjectFromWindow) accessibleObjectFromWindow;
    decltype(&CoDisconnectObject) coDisconnectObject;
    decltype(&SysAllocStringLen) sysAllocStringLen;
};

template <typename Function>
bool bind(const wchar_t* library, const char* name, Function& function) {
    // Returns true only when the named export was found; the library handle is kept and never
    // freed.
    function = libraryFunction<Function>(loadSystemLibrary(library), name);
    return function != nullptr;
}

// Null when one of them is missing; asked again next time.
const OleFunctions* ole() {
    static OleFunctions functions{};
    static bool bound = false;
    if (!bound) {
        // The && chain stops at the first missing export and leaves bound false, so the next call
        // tries all four again; once bound is true, it stays true.
        bound = bind(L"oleacc.dll", "LresultFromObject", functions.lresultFromObject) &&
                bind(L"oleacc.dll", "AccessibleObjectFromWindow", functions.accessibleObjectFromWindow) &&
                bind(L"ole32.dll", "CoDisconnectObject", functions.coDisconnectObject) &&
                bind(L"oleaut32.dll", "SysAllocStringLen", functions.sysAllocStringLen);
    }
    return bound ? &functions : nullptr;
}

// What VariantInit does, without oleaut32 for it.
void emptyVariant(VARIANT* v) { v->vt = VT_EMPTY; }

// The three depths of the object tree: the whole table, one row, and one cell.
enum class Level { table, row, cell };

// Which part of the grid an object stands for.
struct Node {
    Level level;
    // -1 on the table node; the node comparison in answerNode relies on unused fields always being
    // -1.
    int row;     // rows and cells
    int column;  // cells
};

// The table node has both row and column at -1, matching how every other node leaves its unused
// fields.
constexpr Node kTable{Level::table, -1, -1};

class GridObject;

// Shared by every object of one table: the grid they speak for, and the
// objects alive (a list through the objects themselves, so that making one
// cannot fail halfway), so that a destroyed grid can cut all of them off.
struct Link {
    // Starts at 1 for the creator; each GridObject adds one in its constructor and gives it back
    // in its destructor, and the Link is deleted when the count reaches zero.
    LONG refs = 1;
    // Set to null by gridAccessibleDisconnect, which makes connected() false for every object that
    // shares this Link.
    HWND grid = nullptr;
    // Head of the doubly linked list built from previous_ and next_ on the objects themselves.
    GridObject* first = nullptr;
};

void releaseLink(Link* link) {
    if (--link->refs == 0) delete link;
}

// Checks whether a node lies inside the grid; accNavigate uses it to reject steps past an edge.
// The final return covers values outside the enum.
bool validNode(const Node& n) {
    switch (n.level) {
        case Level::table: return true;
        case Level::row: return n.row >= 0 && n.row < kGridRows;
        case Level::cell: return n.row >= 0 && n.row < kGridRows && n.column >= 0 && n.column < kGridColumns;
    }
    return false;
}

HRESULT stringResult(const std::wstring& text, BSTR* out) {
    // An empty string leaves *out untouched (callers have already set it to null) and returns
    // S_FALSE, which means no value. ole() is not null here, because objects exist only after it
    // succeeded.
    if (text.empty()) return S_FALSE;
    *out = ole()->sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Everything runs on the grid's thread: readers in other processes reach
// the objects through COM, which calls in on the window's thread.
class GridObject final : public IAccessible {
public:
    // The new object takes a reference on the Link and is pushed onto the front of the list, so
    // creating an object has no step that can fail after this.
    GridObject(Link* link, Node node) : link_(link), node_(node) {
        ++link_->refs;
        next_ = link_->first;
        if (next_) next_->previous_ = this;
        link_->first = this;
    }

    Link* link() const { return link_; }
    GridObject* next() const { return next_; }

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so one pointer answers
        // all three interfaces.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    // The destructor is private, so this is the only way an object is deleted; deletion unlinks it
    // from the list.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // ---- IDispatch: readers use the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // ---- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        // The table's parent is the system window object; rows and cells get a newly made table or
        // row object instead.
        if (!connected()) return CO_E_OBJNOTCONNECTED;
        if (node_.level == Level::table) {
            // The window object around the client area, as the system gives it.
            return ole()->accessibleObjectFromWindow(link_->grid, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                                     reinterpret_cast<void**>(parent));
        }
        // A row's parent is the table; a cell's parent is the row with the same index. Each call
        // creates a fresh object that the caller owns.
        const Node up = node_.level == Level::row ? kTable : Node{Level::row, node_.row, -1};
        return newObject(up, parent);
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        if (!connected()) return CO_E_OBJNOTCONNECTED;
        *count = node_.level == Level::table ? kGridRows : node_.level == Level::row ? kGridColumns : 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        Node n;
        if (HRESULT hr = resolve(child, n); hr != S_OK) return hr;
        // A child ID of CHILDID_SELF resolves successfully, but it names this object rather than a
        // child, so it is rejected here.
        if (isSelf(child)) return E_INVALIDARG;
        return newObject(n, out);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        Node n;
        GridCellFacts facts;
        if (HRESULT hr = cellFacts(child, n, facts); hr != S_OK) return hr;
        // Only cells have names; the table and rows return S_FALSE with a null name.
        if (n.level != Level::cell) return S_FALSE;
        // Exactly the cell's text: an empty cell has an empty name, not none.
        *name = ole()->sysAllocStringLen(facts.text.data(), static_cast<UINT>(facts.text.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        Node n;
        // Resolving first means an invalid or disconnected request gets its own error instead of
        // DISP_E_MEMBERNOTFOUND.
        if (HRESULT hr = resolve(child, n); hr != S_OK) return hr;
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!description) return E_POINTER;
        *description = nullptr;
        Node n;
        GridCellFacts facts;
        if (HRESULT hr = cellFacts(child, n, facts); hr != S_OK) return hr;
        // The cell's note becomes the description, and an empty note gives S_FALSE through
        // stringResult.
        return n.level == Level::cell ? stringResult(facts.note, description) : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        emptyVariant(role);
        Node n;
        if (HRESULT hr = resolve(child, n); hr != S_OK) return hr;
        role->vt = VT_I4;
        switch (n.level) {
            case Level::table: role->lVal = ROLE_SYSTEM_TABLE; break;
            case Level::row: role->lVal = ROLE_SYSTEM_ROW; break;
            case Level::cell:
                // Row 0 is checked first, so cell (0, 0) is a column header, and any other cell in
                // column 0 is a row header.
                role->lVal = n.row == 0      ? ROLE_SYSTEM_COLUMNHEADER
                             : n.column == 0 ? ROLE_SYSTEM_ROWHEADER
                                             : ROLE_SYSTEM_CELL;
                break;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) return E_POINTER;
        emptyVariant(state);
        Node n;
        GridCellFacts facts;
        if (HRESULT hr = cellFacts(child, n, facts); hr != S_OK) return hr;
        long bits = 0;
        // The table is focusable and invisible only while its window is hidden. Rows carry no
        // state bits.
        if (n.level == Level::table) {
            bits = STATE_SYSTEM_FOCUSABLE;
            if (!IsWindowVisible(link_->grid)) bits |= STATE_SYSTEM_INVISIBLE;
        } else if (n.level == Level::cell) {
            // Only editable cells can take focus or selection, matching gridSelectCell, which
            // refuses other cells.
            if (facts.editable)
                bits |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
            else
                bits |= STATE_SYSTEM_READONLY;
            // facts.focused requires the grid window to hold the keyboard focus, not only the cell
            // to be the focus cell.
            if (facts.focused) bits |= STATE_SYSTEM_FOCUSED;
            if (facts.selected) bits |= STATE_SYSTEM_SELECTED;
            if (!facts.visible) bits |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        }
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (help) *help = nullptr;
        // The same pattern is used by all the members that are not supported: not-connected comes
        // first, otherwise the member is reported as absent.
        return connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (shortcut) *shortcut = nullptr;
        return connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override {
        if (action) *action = nullptr;
        return connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }

    // The focus cell, while the grid has the keyboard focus and it lies inside this object.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        emptyVariant(focus);
        if (!connected()) return CO_E_OBJNOTCONNECTED;
        const GridCell f = gridFocusCell(link_->grid);
        GridCellFacts facts;
        // A focus cell is reported only if its facts can be read and the grid window itself has
        // the keyboard focus; otherwise S_FALSE with an empty variant.
        if (!gridCellFacts(link_->grid, f.row, f.column, facts) || !facts.focused) return S_FALSE;
        return answerNode({Level::cell, f.row, f.column}, focus);
    }

    // One selected cell inside this object; a block of several has no single answer here.
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        emptyVariant(selection);
        if (!connected()) return CO_E_OBJNOTCONNECTED;
        RECT block;
        // The block holds columns in left and right and rows in top and bottom; only a block of
        // exactly one cell is reported.
        if (!gridSelection(link_->grid, block) || block.left != block.right || block.top != block.bottom) {
            return S_FALSE;
        }
        return answerNode({Level::cell, static_cast<int>(block.top), static_cast<int>(block.left)}, selection);
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        Node n;
        if (HRESULT hr = resolve(child, n); hr != S_OK) return hr;
        // Only cells can be selected, and the flags must ask for focus or selection; other flags
        // such as SELFLAG_ADDSELECTION on their own are refused.
        if (n.level != Level::cell || !(flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION))) return E_INVALIDARG;
        // Fails for cells that cannot be edited, including the header row and header column.
        return gridSelectCell(link_->grid, n.row, n.column) ? S_OK : E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        Node n;
        if (HRESULT hr = resolve(child, n); hr != S_OK) return hr;
        RECT r{};
        // Coordinates are screen pixels. A failure here means the grid could not be read, so it is
        // reported as not connected.
        if (!nodeRect(n, r)) return CO_E_OBJNOTCONNECTED;
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        emptyVariant(end);
        Node from;
        // The start may be this object or one of its children, so navigation runs from that part,
        // not from node_.
        if (HRESULT hr = resolve(start, from); hr != S_OK) return hr;
        Node to = from;
        switch (direction) {
            case NAVDIR_FIRSTCHILD:
            case NAVDIR_LASTCHILD: {
                const bool first = direction == NAVDIR_FIRSTCHILD;
                // From the table, first and last child are rows 0 and kGridRows - 1; from a row,
                // they are its cells 0 and kGridColumns - 1.
                if (from.level == Level::table)
                    to = {Level::row, first ? 0 : kGridRows - 1, -1};
                else if (from.level == Level::row)
                    to = {Level::cell, from.row, first ? 0 : kGridColumns - 1};
                else
                    return S_FALSE;
                break;
            }
            case NAVDIR_NEXT:
            case NAVDIR_PREVIOUS:
            case NAVDIR_LEFT:
            case NAVDIR_RIGHT:
            case NAVDIR_UP:
            case NAVDIR_DOWN: {
                const bool forward = direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT || direction == NAVDIR_DOWN;
                const bool vertical = direction == NAVDIR_UP || direction == NAVDIR_DOWN;
                // The table has no siblings and no spatial neighbours.
                if (from.level == Level::table) return S_FALSE;
                // Rows lie above one another: next and down are the same for them.
                if (from.level == Level::row || vertical) {
                    // Rows have no left or right neighbour; next, previous, up and down move them
                    // by one row.
                    if (from.level == Level::row && (direction == NAVDIR_LEFT || direction == NAVDIR_RIGHT))
                        return S_FALSE;
                    // For a cell, up and down change the row, while next, previous, left and right
                    // change the column; for example, PREVIOUS from cell (2, 0) gives column -1,
                    // which validNode rejects as S_FALSE.
                    to.row += forward ? 1 : -1;
                } else {
                    to.column += forward ? 1 : -1;
                }
                break;
            }
            default: return E_INVALIDARG;
        }
        // Stepping past any edge returns S_FALSE with an empty variant, not an error.
        if (!validNode(to)) return S_FALSE;
        return answerNode(to, end);
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        emptyVariant(hit);
        if (!connected()) return CO_E_OBJNOTCONNECTED;
        RECT mine{};
        // The point must lie both in this object's rectangle and in the grid's client area, since
        // a scrolled cell's rectangle can extend outside the visible window.
        if (!nodeRect(node_, mine)) return CO_E_OBJNOTCONNECTED;
        const POINT p{x, y};
        RECT client{};
        gridScreenRect(link_->grid, client);
        if (!PtInRect(&mine, p) || !PtInRect(&client, p)) return S_FALSE;
        GridCell cell{};
        // A cell has no children, so a hit inside it is always the cell itself; the same answer is
        // given when no cell lies under the point, or when a row's point falls in another row.
        if (node_.level == Level::cell || !gridCellAtPoint(link_->grid, p, cell) ||
            (node_.level == Level::row && cell.row != node_.row)) {
            hit->vt = VT_I4;
            hit->lVal = CHILDID_SELF;
            return S_OK;
        }
        // One level down at a time: the table names the row, the row the cell.
        return answerNode(
            node_.level == Level::table ? Node{Level::row, cell.row, -1} : Node{Level::cell, cell.row, cell.column},
            hit);
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
        return connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // The extra reference keeps the object alive even if disconnecting releases the last remote
    // reference during the call.
    void cutOff() {
        AddRef();
        // Drops the stubs that hold remote readers' references.
        ole()->coDisconnectObject(static_cast<IAccessible*>(this), 0);
        Release();
    }

private:
    // Unlinks the object from the Link list and then gives back its Link reference, which deletes
    // the Link when this was the last holder.
    ~GridObject() {
        if (previous_)
            previous_->next_ = next_;
        else
            link_->first = next_;
        if (next_) next_->previous_ = previous_;
        releaseLink(link_);
    }

    // False after gridAccessibleDisconnect or once the window handle is no longer a window.
    bool connected() const { return link_->grid && IsWindow(link_->grid); }

    static bool isSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

    // The part that `child` names, relative to this object: CHILDID_SELF, a
    // child (1-based), or on the table a cell's event ID as well.
    HRESULT resolve(const VARIANT& child, Node& out) const {
        if (!connected()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        const long id = child.lVal;
        if (id == CHILDID_SELF) {
            out = node_;
            return S_OK;
        }
        // Row children are numbered from 1, so child ID 1 is row 0.
        if (node_.level == Level::table && id >= 1 && id <= kGridRows) {
            out = {Level::row, static_cast<int>(id - 1), -1};
            return S_OK;
        }
        // Cell event IDs are decoded as if they run row by row from gridCellChildId(0, 0): index =
        // row * kGridColumns + column. With five columns, for example, index 7 would give row 1,
        // column 2. This form is accepted only on the table.
        if (node_.level == Level::table && id >= gridCellChildId(0, 0) &&
            id <= gridCellChildId(kGridRows - 1, kGridColumns - 1)) {
            const long index = id - gridCellChildId(0, 0);
            out = {Level::cell, static_cast<int>(index / kGridColumns), static_cast<int>(index % kGridColumns)};
            return S_OK;
        }
        if (node_.level == Level::row && id >= 1 && id <= kGridColumns) {
            out = {Level::cell, node_.row, static_cast<int>(id - 1)};
            return S_OK;
        }
        return E_INVALIDARG;
    }

    // Resolves the child and, for cells only, reads the cell's facts; the table and rows leave
    // facts untouched.
    HRESULT cellFacts(const VARIANT& child, Node& n, GridCellFacts& facts) const {
        if (HRESULT hr = resolve(child, n); hr != S_OK) return hr;
        if (n.level == Level::cell && !gridCellFacts(link_->grid, n.row, n.column, facts)) return CO_E_OBJNOTCONNECTED;
        return S_OK;
    }

    bool nodeRect(const Node& n, RECT& r) const {
        GridCellFacts first;
        GridCellFacts last;
        switch (n.level) {
            case Level::table: return gridScreenRect(link_->grid, r);
            case Level::row:
                if (!gridCellFacts(link_->grid, n.row, 0, first) ||
                    !gridCellFacts(link_->grid, n.row, kGridColumns - 1, last))
                    return false;
                // A row's rectangle runs from the top-left of its first cell to the bottom-right
                // of its last cell.
                r = {first.screen.left, first.screen.top, last.screen.right, last.screen.bottom};
                return true;
            case Level::cell:
                if (!gridCellFacts(link_->grid, n.row, n.column, first)) return false;
                r = first.screen;
                return true;
        }
        return false;
    }

    HRESULT newObject(const Node& n, IDispatch** out) const {
        // The new object starts with one reference, which belongs to the caller, and it shares
        // this object's Link.
        GridObject* object = new (std::nothrow) GridObject(link_, n);
        if (!object) return E_OUTOFMEMORY;
        *out = static_cast<IAccessible*>(object);
        return S_OK;
    }

    // A part as an answer: this object itself as CHILDID_SELF, otherwise an
    // object of its own, which every reader can use whatever it asked.
    HRESULT answerNode(const Node& n, VARIANT* out) const {
        // The node matches this object only when level, row and column are all equal, which is why
        // unused fields are kept at -1.
        if (n.level == node_.level && n.row == node_.row && n.column == node_.column) {
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
            return S_OK;
        }
        IDispatch* object = nullptr;
        if (HRESULT hr = newObject(n, &object); FAILED(hr)) return hr;
        out->vt = VT_DISPATCH;
        out->pdispVal = object;
        return S_OK;
    }

    LONG refs_ = 1;
    Link* link_;
    Node node_;
    GridObject* previous_ = nullptr;
    GridObject* next_ = nullptr;
};

}  // namespace

IAccessible* createGridAccessible(HWND grid) {
    // ole() stays bound once it succeeds, so no object can exist without the OLE functions.
    if (!ole()) return nullptr;  // every object below may count on ole()
    Link* link = new (std::nothrow) Link;
    if (!link) return nullptr;
    link->grid = grid;
    GridObject* table = new (std::nothrow) GridObject(link, kTable);
    // On success the Link count goes from 2 back to 1, held by the table; if the table could not
    // be allocated, this deletes the Link.
    releaseLink(link);  // the table holds it now, if there is one
    return table;
}

LRESULT gridAccessibleResult(IAccessible* table, WPARAM flags) {
    // The table must be an object from createGridAccessible, because it is cast straight to
    // GridObject to reach its window.
    const LRESULT answer = ole()->lresultFromObject(IID_IAccessible, flags, table);
    return keepAnswer(static_cast<GridObject*>(table)->link()->grid, answer, IID_IAccessible, flags);
}

void gridAccessibleDisconnect(IAccessible* table) {
    if (!table) return;
    Link* link = static_cast<GridObject*>(table)->link();
    // Runs while the handle is still set, since it is keyed by the grid window.
    dropAnswers(link->grid);
    // From here on, every object's connected() is false.
    link->grid = nullptr;
    // Keeps the Link alive while the objects release their own references to it in the loops
    // below.
    ++link->refs;
    // Cutting one off can release it and others: hold every object first.
    for (GridObject* o = link->first; o; o = o->next()) o->AddRef();
    GridObject* o = link->first;
    while (o) {
        o->cutOff();
        // next() is safe to call after cutOff, because the reference taken above keeps o from
        // being deleted.
        o = o->next();
    }
    // Now release them; each unlinks itself when its last reference goes.
    for (GridObject* o = link->first; o;) {
        // next is read before Release, because Release may delete o and unlink it.
        GridObject* next = o->next();
        o->Release();
        o = next;
    }
    // Gives back the reference taken above; the Link is deleted here if no object is still held
    // elsewhere.
    releaseLink(link);
}

using namespace grid_internal;

// ---- What the accessible objects ask (shell/grid_accessible.h) ---------------

bool gridCellFacts(HWND grid, int row, int column, GridCellFacts& facts) {
    const GridInfo* g = liveGrid(grid);
    // Fails for a window that liveGrid does not return a grid for, and for coordinates outside the
    // grid.
    if (!g || !isCell(row, column)) return false;
    // Converting the text can run out of memory; that is reported as failure instead of letting
    // the exception leave the function.
    try {
        facts.text = widenGbk(g->texts[row][column]);
        facts.note = widenGbk(g->notes[row][column]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RECT rc = cellRect(*g, row, column);
    RECT client = clientRect(*g);
    // A scrolled cell can hide under the fixed header row or column.
    RECT view = client;
    // Scrollable cells are visible only outside the fixed header strip; std::min keeps the view's
    // top from passing the client bottom, and its left from passing the client right.
    if (row >= kFirstScrollableRow) view.top = std::min(static_cast<int>(client.bottom), headerHeight(*g));
    if (column >= kFirstScrollableColumn) view.left = std::min(static_cast<int>(client.right), drawnWidth(*g, 0));
    RECT shown;
    // A cell counts as visible if any part of it overlaps the visible view.
    facts.visible = IntersectRect(&shown, &rc, &view) != FALSE;
    // The RECT is converted as two POINTs, top-left and bottom-right, from client to screen
    // coordinates.
    MapWindowPoints(g->hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    facts.screen = rc;
    facts.focusCell = g->focus.row == row && g->focus.column == column;
    // focusCell only marks the focus position, while focused also requires the keyboard focus to
    // be on the grid window.
    facts.focused = facts.focusCell && GetFocus() == g->hwnd;
    facts.selected = g->hasSelection && contains(g->selection, row, column);
    facts.editable = isEditableCell(row, column);
    return true;
}

bool gridScreenRect(HWND grid, RECT& screen) {
    const GridInfo* g = liveGrid(grid);
    if (!g) return false;
    screen = clientRect(*g);
    // The client rectangle is converted to screen coordinates, which is the form IAccessible
    // locations use.
    MapWindowPoints(g->hwnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return true;
}

bool gridCellAtPoint(HWND grid, POINT screen, GridCell& cell) {
    const GridInfo* g = liveGrid(grid);
    if (!g) return false;
    POINT p = screen;
    ScreenToClient(g->hwnd, &p);
    RECT client = clientRect(*g);
    // Points outside the client area find no cell, even when some cell's rectangle extends there.
    if (!PtInRect(&client, p)) return false;
    cell = {rowAt(*g, p.y), columnAt(*g, p.x)};
    // The result is true only if rowAt and columnAt gave a real cell.
    return isCell(cell.row, cell.column);
}

bool gridSelectCell(HWND grid, int row, int column) {
    GridInfo* g = liveGrid(grid);
    // Only editable cells can be selected this way, so the header row and column are refused.
    if (!g || !isEditableCell(row, column)) return false;
    // Ends any edit in progress before moving the focus, so the move does not happen while a cell
    // is still being edited.
    endEdit(*g, true);
    moveFocusTo(*g, {row, column});
    return true;
}
