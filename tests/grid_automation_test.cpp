// The grid through UI Automation, in its own process: its root element and
// the patterns called directly, as UI Automation calls a provider. Wine 8's
// own pattern functions are stubs, so a client in another process can reach
// only the properties and the tree (the end-to-end tests do that).
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "calc/calc.h"
#include "shell/gbk.h"
#include "shell/grid.h"
#include "shell/grid_accessible.h"
#include "shell/grid_automation.h"
#include "shell/grid_sink.h"
#include "shell/grid_thread_call.h"
#include "tests/support/win32_test_support.h"

namespace {

// The grid's size in pixels at 96 DPI, as SetUp creates it. The scale test grows both by dpi/96
// with MulDiv, so at 144 DPI each is one and a half times as large.
constexpr int kWidth = 1133;
constexpr int kHeight = 125;

// The host only parents the grid, so default processing is all it needs.
LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- Reading what an element answers ------------------------------------------------

template <typename Interface>
Interface* as(IUnknown* element, const GUID& iid) {
    // On success the caller holds one reference from QueryInterface and must release it, usually
    // by handing it to a Ref. A null element or a failed query gives nullptr, which lets a test
    // compare the result against nullptr when an interface must be absent.
    void* out = nullptr;
    if (!element || FAILED(element->QueryInterface(iid, &out))) return nullptr;
    return static_cast<Interface*>(out);
}

// Holds one reference and lets it go.
template <typename Interface>
class Ref {
public:
    // Takes over a reference the caller already holds and never adds one, so each pointer is
    // released exactly once. Copying is deleted to keep that count right. out() lets a COM
    // out-parameter fill p_ directly and is used only on an empty Ref, since a held pointer would
    // be overwritten without a Release.
    explicit Ref(Interface* p = nullptr) : p_(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() {
        if (p_) p_->Release();
    }
    Interface* operator->() const { return p_; }
    Interface* get() const { return p_; }
    Interface** out() { return &p_; }

private:
    Interface* p_;
};

using Element = Ref<IRawElementProviderSimple>;

// A failed call is recorded as a test failure, but the VARIANT is still returned, left VT_EMPTY by
// VariantInit. The helpers below turn that into "", -1 or false, so one bad property does not stop
// the test.
VARIANT property(IRawElementProviderSimple* e, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(e->GetPropertyValue(id, &v), S_OK) << "property " << id;
    return v;
}

// The string is copied by SysStringLen rather than up to a terminator. VariantClear then frees the
// BSTR, so the caller owns only the std::wstring. Any other type gives an empty string.
std::wstring text(IRawElementProviderSimple* e, PROPERTYID id) {
    VARIANT v = property(e, id);
    std::wstring s = v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
    VariantClear(&v);
    return s;
}

// -1 stands for any answer that is not VT_I4, so a comparison with a control type or a place fails
// visibly.
int number(IRawElementProviderSimple* e, PROPERTYID id) {
    VARIANT v = property(e, id);
    return v.vt == VT_I4 ? v.lVal : -1;
}

// Only VARIANT_TRUE counts; VT_EMPTY from a failed call reads as false.
bool flag(IRawElementProviderSimple* e, PROPERTYID id) {
    VARIANT v = property(e, id);
    return v.vt == VT_BOOL && v.boolVal == VARIANT_TRUE;
}

// Each UTF-16 unit becomes at most 3 UTF-8 bytes, and a surrogate pair becomes 4 from two units,
// so size*3 is enough. The string is then cut to the count written, which is 0, and so empty, on
// failure.
std::string utf8(const std::wstring& w) {
    std::string out(w.size() * 3, '\0');
    out.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(),
                                                       static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// The names of the elements in an array that a pattern gave, then destroyed.
std::vector<std::string> names(SAFEARRAY* array) {
    // If SafeArrayGetUBound fails, last stays -1 and the loop does not run. SafeArrayGetElement
    // adds a reference to each IUnknown it copies out, so item is released once the query has
    // taken its own reference. Every element must also be a HeaderItem, since callers pass only
    // header arrays. The array is destroyed here, so callers reset their pointer before reusing
    // it.
    std::vector<std::string> out;
    if (!array) return out;
    LONG last = -1;
    SafeArrayGetUBound(array, 1, &last);
    for (LONG i = 0; i <= last; ++i) {
        IUnknown* item = nullptr;
        SafeArrayGetElement(array, &i, &item);
        Element e(as<IRawElementProviderSimple>(item, uia::kIidSimple));
        if (item) item->Release();
        out.push_back(e.get() ? utf8(text(e.get(), UIA_NamePropertyId)) : "<no element>");
        if (e.get()) {
            EXPECT_EQ(number(e.get(), UIA_ControlTypePropertyId), uia::kHeaderItemControlType);
        }
    }
    SafeArrayDestroy(array);
    return out;
}

// For example {"一档", "二档"} gives "[一档 | 二档]", and an empty list gives "[]".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " | ") + p;
    return "[" + out + "]";
}

// A cell's place, from its GridItem pattern.
std::pair<int, int> placeOf(IRawElementProviderSimple* cell) {
    // Stays (-1, -1) when the element is null or lacks the GridItem pattern, so a wrong element
    // fails a comparison rather than crashing.
    Ref<uia::IGridItemProvider> item(as<uia::IGridItemProvider>(cell, uia::kIidGridItem));
    int row = -1;
    int column = -1;
    if (item.get()) {
        item->get_Row(&row);
        item->get_Column(&column);
    }
    return {row, column};
}

// ---- Events, through a library of the test's own ---------------------------------

struct Raised {
    std::string what;  // "focus R C" or "name R C TEXT"
};

// Filled by the recording core's callbacks and cleared before each case. gListening is what
// listening() answers.
std::vector<Raised> gRaised;
bool gListening = false;

// A focus change becomes "focus R C" and any other event "event R C", with the place read back
// through the element's own GridItem pattern.
HRESULT WINAPI recordEvent(IRawElementProviderSimple* e, EVENTID id) {
    const auto [row, column] = placeOf(e);
    gRaised.push_back(
        {(id == uia::kFocusChangedEvent ? "focus " : "event ") + std::to_string(row) + " " + std::to_string(column)});
    return S_OK;
}

// Only the new value is kept; the old one is ignored. A value that is not a string shows as "?".
// For example, the pension base set back to 6821 records "name 2 0 6821".
HRESULT WINAPI recordPropertyChange(IRawElementProviderSimple* e, PROPERTYID id, VARIANT, VARIANT now) {
    const auto [row, column] = placeOf(e);
    const std::wstring value = now.vt == VT_BSTR ? std::wstring(now.bstrVal, SysStringLen(now.bstrVal)) : L"?";
    gRaised.push_back({(id == UIA_NamePropertyId ? "name " : "property ") + std::to_string(row) + " " +
                       std::to_string(column) + " " + utf8(value)});
    return S_OK;
}

BOOL WINAPI listening() { return gListening ? TRUE : FALSE; }

LRESULT WINAPI returnNothing(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) { return 0; }
HRESULT WINAPI noHost(HWND, IRawElementProviderSimple** host) {
    *host = nullptr;
    return S_OK;
}

// Installed with useUiaCore in the events test, it turns the grid's raised events into lines in
// gRaised. TearDown removes it with useUiaCore(nullptr).
const uia::Core kRecordingCore{returnNothing, noHost, recordEvent, recordPropertyChange, listening};

// For example, one focus event gives "[focus 2 2]", and nothing raised gives "[]".
std::string describe(const std::vector<Raised>& raised) {
    std::string out;
    for (const Raised& r : raised) out += (out.empty() ? "" : ", ") + r.what;
    return "[" + out + "]";
}

// ---- The fixture: the contribution table in a grid of the program's size ----------

class GridAutomationTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The host is shown and brought to the foreground so its child
    // grid can take the keyboard focus. pumpMessages lets the show messages be handled before the
    // first test runs.
    static void SetUpTestSuite() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ASSERT_TRUE(registerGridClass(instance));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = hostProc;
        wc.hInstance = instance;
        wc.lpszClassName = L"GridAutomationTestHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, L"GridAutomationTestHost", L"grid automation test",
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 30, 40, 1800, 300, nullptr, nullptr, instance,
                               nullptr);
        ASSERT_NE(host, nullptr) << "no top-level window: under Wine these tests need an X display (DISPLAY)";
        ShowWindow(host, SW_SHOW);
        SetForegroundWindow(host);
        pumpMessages();
    }

    // Destroying the host also destroys any grid still inside it.
    static void TearDownTestSuite() {
        DestroyWindow(host);
        host = nullptr;
        pumpMessages();
    }

    // Each test gets a fresh grid, filled from config() and focused, with its root element created
    // last. CoInitialize here pairs with CoUninitialize in TearDown.
    void SetUp() override {
        CoInitialize(nullptr);
        grid = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 20, kWidth,
                               kHeight, host, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(setGridHeadings(grid));
        GridWindowSink sink(grid);
        setSpacerColumnWidths(sink);
        fillContributionGrid(sink, config());
        SetFocus(grid);
        pumpMessages();
        root = createGridAutomation(grid);
        ASSERT_NE(root, nullptr) << "the system's uiautomationcore.dll did not load";
    }

    // The core is reset first, so a test that replaced it cannot affect the next one. IsWindow
    // guards the destroy because one test destroys the grid itself.
    void TearDown() override {
        useUiaCore(nullptr);
        if (root) root->Release();
        if (IsWindow(grid)) DestroyWindow(grid);
        pumpMessages();
        CoUninitialize();
    }

    // A pension base of 6821 at the employer rate of 0.16 gives 6821 × 0.16 = 1091.36, the text
    // the tests expect in cell (2,1). The unemployment base 11761.50 belongs to tier 2 and appears
    // in cell (3,16).
    static ContributionConfig config(const char* pensionBase = "6821") {
        ContributionConfig c;
        c.tier1.pensionBase = pensionBase;
        c.tier1.pensionEmployerRate = 0.16;
        c.tier2.unemploymentBase = "11761.50";
        return c;
    }

    // Goes through the root's Grid pattern. The Element is empty when the pattern is missing or
    // the place is outside the grid, where GetItem leaves the cell null.
    Element item(int row, int column) const {
        Ref<uia::IGridProvider> g(as<uia::IGridProvider>(root, uia::kIidGrid));
        IRawElementProviderSimple* cell = nullptr;
        if (g.get()) g->GetItem(row, column, &cell);
        return Element(cell);
    }

    // The grid's own text, widened from GBK to UTF-16 so it compares directly with a UI Automation
    // name.
    std::wstring cellText(int row, int column) const {
        std::string gbk;
        gridCellText(grid, row, column, gbk);
        return widenGbk(gbk);
    }

    // host is shared by every test in the suite; grid and root are made anew for each test.
    static inline HWND host = nullptr;
    HWND grid = nullptr;
    IRawElementProviderSimple* root = nullptr;
};

// The tree that a client walks: the grid, then its 92 cells in row order,
// each named by its text, the header rows' cells as HeaderItems.
TEST_F(GridAutomationTest, TheGridIsADataGridWhoseChildrenAreItsCellsInRowOrder) {
    EXPECT_EQ(number(root, UIA_ControlTypePropertyId), uia::kDataGridControlType);
    EXPECT_EQ(utf8(text(root, UIA_NamePropertyId)), "社会保险缴费表");
    EXPECT_TRUE(flag(root, UIA_IsKeyboardFocusablePropertyId));
    EXPECT_TRUE(flag(root, UIA_HasKeyboardFocusPropertyId));

    Ref<IRawElementProviderFragment> fragment(as<IRawElementProviderFragment>(root, uia::kIidFragment));
    ASSERT_NE(fragment.get(), nullptr);
    Ref<IRawElementProviderFragment> parent;
    EXPECT_EQ(fragment->Navigate(NavigateDirection_Parent, parent.out()), S_OK);
    // Navigate succeeds but gives no parent.
    EXPECT_EQ(parent.get(), nullptr) << "the grid's parent is its window's, which UI Automation finds itself";

    // at is a raw pointer because it is replaced at each step. It is released only after its next
    // sibling has been fetched. Its place follows from the count: with 23 columns, child 25 is row
    // 1, column 2.
    IRawElementProviderFragment* at = nullptr;
    ASSERT_EQ(fragment->Navigate(NavigateDirection_FirstChild, &at), S_OK);
    int count = 0;
    while (at) {
        Element cell(as<IRawElementProviderSimple>(at, uia::kIidSimple));
        const int row = count / kGridColumns;
        const int column = count % kGridColumns;
        const std::string where = "child " + std::to_string(count);
        EXPECT_EQ(placeOf(cell.get()), std::make_pair(row, column)) << where;
        EXPECT_EQ(text(cell.get(), UIA_NamePropertyId), cellText(row, column)) << where;
        // Rows 0 and 1 are the two header rows.
        EXPECT_EQ(number(cell.get(), UIA_ControlTypePropertyId),
                  row < 2 ? uia::kHeaderItemControlType : uia::kDataItemControlType)
            << where;
        Ref<IRawElementProviderFragment> up;
        at->Navigate(NavigateDirection_Parent, up.out());
        Element upSimple(as<IRawElementProviderSimple>(up.get(), uia::kIidSimple));
        EXPECT_EQ(upSimple.get() ? number(upSimple.get(), UIA_ControlTypePropertyId) : -1, uia::kDataGridControlType)
            << where << ": its parent";
        IRawElementProviderFragment* next = nullptr;
        EXPECT_EQ(at->Navigate(NavigateDirection_NextSibling, &next), S_OK);
        at->Release();
        at = next;
        ++count;
    }
    // The walk ends when NextSibling gives null after the last cell: 4 × 23 = 92 children.
    EXPECT_EQ(count, kGridRows * kGridColumns);
}

// What a reader says of a cell besides its text: its note, the same words
// as the MSAA description.
TEST_F(GridAutomationTest, ACellsHelpTextIsItsMsaaDescription) {
    // The MSAA object for the same grid. Its child ids come from gridCellChildId, so both views
    // name the same cell.
    IAccessible* table = createGridAccessible(grid);
    ASSERT_NE(table, nullptr);
    for (const auto& [row, column] : {std::make_pair(2, 1), std::make_pair(3, 16), std::make_pair(3, 22)}) {
        VARIANT child;
        child.vt = VT_I4;
        child.lVal = gridCellChildId(row, column);
        BSTR description = nullptr;
        ASSERT_EQ(table->get_accDescription(child, &description), S_OK);
        Element cell = item(row, column);
        EXPECT_EQ(text(cell.get(), UIA_HelpTextPropertyId), std::wstring(description, SysStringLen(description)))
            << "(" << row << "," << column << ")";
        SysFreeString(description);
    }
    // One worked value: cell (2,1) has the pension heading, the employer heading, then the tier.
    EXPECT_EQ(utf8(text(item(2, 1).get(), UIA_HelpTextPropertyId)), "养老保险 单位交 一档");
    table->Release();
}

// Table commands: the grid's size, any cell by its place, and the headers
// that a reader speaks when it moves into a cell.
TEST_F(GridAutomationTest, GridAndTablePatternsGiveEveryCellAndItsHeaders) {
    Ref<uia::IGridProvider> g(as<uia::IGridProvider>(root, uia::kIidGrid));
    Ref<uia::ITableProvider> table(as<uia::ITableProvider>(root, uia::kIidTable));
    ASSERT_NE(g.get(), nullptr);
    ASSERT_NE(table.get(), nullptr);
    int rows = 0;
    int columns = 0;
    g->get_RowCount(&rows);
    g->get_ColumnCount(&columns);
    // The four rows are the two header rows plus the two tiers.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 23);
    uia::RowOrColumnMajor major = uia::RowOrColumnMajor_Indeterminate;
    table->get_RowOrColumnMajor(&major);
    EXPECT_EQ(major, uia::RowOrColumnMajor_RowMajor);

    struct Case {
        int row, column;
        const char* name;
        const char* columnHeaders;
        const char* rowHeaders;
    };
    // Column 3 is a spacer: its text is empty and it has no heading. Header cells themselves
    // report no headers at all.
    const Case cases[] = {
        {2, 1, "1091.36", "[养老保险 单位交]", "[一档]"},
        {3, 16, "11761.50", "[失业保险 基数]", "[二档]"},  // a tier-2 cell
        {3, 22, "0", "[缴费合计]", "[二档]"},
        {2, 3, "", "[]", "[一档]"},    // a spacer column has no heading
        {1, 1, "单位交", "[]", "[]"},  // header cells have none of their own
        {0, 1, "养老保险", "[]", "[]"},
    };
    for (const Case& c : cases) {
        const std::string where = "(" + std::to_string(c.row) + "," + std::to_string(c.column) + ")";
        Element cell = item(c.row, c.column);
        ASSERT_NE(cell.get(), nullptr) << where;
        EXPECT_EQ(utf8(text(cell.get(), UIA_NamePropertyId)), c.name) << where;
        EXPECT_EQ(placeOf(cell.get()), std::make_pair(c.row, c.column)) << where;
        Ref<uia::IGridItemProvider> gridItem(as<uia::IGridItemProvider>(cell.get(), uia::kIidGridItem));
        int rowSpan = 0;
        int columnSpan = 0;
        gridItem->get_RowSpan(&rowSpan);
        gridItem->get_ColumnSpan(&columnSpan);
        // Folds both spans into one check: 11 only when each span is 1.
        EXPECT_EQ(rowSpan * 10 + columnSpan, 11) << where << ": one row, one column";
        Element container;
        gridItem->get_ContainingGrid(container.out());
        EXPECT_EQ(number(container.get(), UIA_ControlTypePropertyId), uia::kDataGridControlType) << where;
        Ref<uia::ITableItemProvider> tableItem(as<uia::ITableItemProvider>(cell.get(), uia::kIidTableItem));
        ASSERT_NE(tableItem.get(), nullptr) << where;
        SAFEARRAY* headers = nullptr;
        EXPECT_EQ(tableItem->GetColumnHeaderItems(&headers), S_OK);
        EXPECT_EQ(joined(names(headers)), c.columnHeaders) << where;
        // names() destroyed the array, so the pointer is cleared before the next call fills it.
        headers = nullptr;
        EXPECT_EQ(tableItem->GetRowHeaderItems(&headers), S_OK);
        EXPECT_EQ(joined(names(headers)), c.rowHeaders) << where;
    }
    IRawElementProviderSimple* outside = nullptr;
    // Row 4 is one past the last of the four rows, and column -1 is negative. Both are refused,
    // and outside stays null.
    EXPECT_EQ(g->GetItem(4, 0, &outside), E_INVALIDARG);
    EXPECT_EQ(g->GetItem(0, -1, &outside), E_INVALIDARG);
    EXPECT_EQ(outside, nullptr);

    SAFEARRAY* headers = nullptr;
    table->GetRowHeaders(&headers);
    EXPECT_EQ(joined(names(headers)), "[一档 | 二档]");
    headers = nullptr;
    table->GetColumnHeaders(&headers);
    const std::vector<std::string> all = names(headers);
    // The row headers are the two tier cells. The column headers skip the five spacer columns,
    // leaving 18.
    EXPECT_EQ(all.size(), 18u) << "23 columns less the 5 spacers: " << joined(all);
    EXPECT_EQ(all.empty() ? "" : all.front() + " .. " + all.back(), "养老保险 基数 .. 缴费合计");
}

// Where a reader's highlight goes: the cell on the screen, at any scale.
TEST_F(GridAutomationTest, BoundingRectanglesAreTheCellsOnTheScreenAtAnyScale) {
    struct Case {
        int dpi;
        int row, column;
        RECT client;  // the cell in the grid's client area
    };
    const Case cases[] = {
        {96, 2, 1, {60, 60, 120, 90}},        {96, 3, 22, {1070, 90, 1130, 120}}, {144, 2, 1, {90, 90, 180, 135}},
        {144, 3, 22, {1605, 135, 1695, 180}}, {144, 0, 0, {0, 0, 90, 45}},
    };
    for (const Case& c : cases) {
        // The grid is given the new scale and then resized to match it. pumpMessages lets the
        // layout follow before the cell is measured.
        ASSERT_TRUE(gridSetScale(grid, c.dpi, c.dpi));
        SetWindowPos(grid, nullptr, 0, 0, MulDiv(kWidth, c.dpi, 96), MulDiv(kHeight, c.dpi, 96),
                     SWP_NOMOVE | SWP_NOZORDER);
        pumpMessages();
        RECT expected = c.client;
        // Bounding rectangles are in screen coordinates, so the client rectangle is mapped as its
        // two corner points.
        MapWindowPoints(grid, nullptr, reinterpret_cast<POINT*>(&expected), 2);
        Element cell = item(c.row, c.column);
        Ref<IRawElementProviderFragment> fragment(as<IRawElementProviderFragment>(cell.get(), uia::kIidFragment));
        UiaRect r{};
        ASSERT_EQ(fragment->get_BoundingRectangle(&r), S_OK);
        const std::string where =
            "(" + std::to_string(c.row) + "," + std::to_string(c.column) + ") at " + std::to_string(c.dpi) + " DPI";
        EXPECT_EQ(r.left, expected.left) << where;
        EXPECT_EQ(r.top, expected.top) << where;
        EXPECT_EQ(r.width, expected.right - expected.left) << where;
        EXPECT_EQ(r.height, expected.bottom - expected.top) << where;
        EXPECT_FALSE(flag(cell.get(), UIA_IsOffscreenPropertyId)) << where;
        // A column's heading covers its header cells, (0,c) and (1,c).
        Ref<uia::ITableItemProvider> tableItem(as<uia::ITableItemProvider>(cell.get(), uia::kIidTableItem));
        SAFEARRAY* headers = nullptr;
        tableItem->GetColumnHeaderItems(&headers);
        LONG first = 0;
        IUnknown* heading = nullptr;
        // The block is skipped when there is no first heading, as for the header cell (0,0), which
        // has no column headers of its own.
        if (headers && SUCCEEDED(SafeArrayGetElement(headers, &first, &heading))) {
            Ref<IRawElementProviderFragment> h(as<IRawElementProviderFragment>(heading, uia::kIidFragment));
            heading->Release();
            UiaRect hr{};
            h->get_BoundingRectangle(&hr);
            // The heading spans the two header rows: 2 × 30 = 60 pixels at 96 DPI and 2 × 45 = 90
            // at 144.
            const int rowHeight = MulDiv(30, c.dpi, 96);
            EXPECT_EQ(hr.left, expected.left) << where << ": its column's heading";
            EXPECT_EQ(hr.width, expected.right - expected.left) << where << ": its column's heading";
            EXPECT_EQ(hr.height, 2 * rowHeight) << where << ": its column's heading";
        }
        if (headers) SafeArrayDestroy(headers);
    }
}

// The selection as UI Automation sees and makes it.
TEST_F(GridAutomationTest, SelectionItemsFollowAndMoveTheGridsSelection) {
    Element cell = item(3, 5);
    Ref<uia::ISelectionItemProvider> selectable(as<uia::ISelectionItemProvider>(cell.get(), uia::kIidSelectionItem));
    ASSERT_NE(selectable.get(), nullptr);
    EXPECT_EQ(selectable->Select(), S_OK);
    const GridCell focus = gridFocusCell(grid);
    EXPECT_EQ(std::make_pair(focus.row, focus.column), std::make_pair(3, 5)) << "Select makes it the focus cell";
    BOOL selected = FALSE;
    selectable->get_IsSelected(&selected);
    EXPECT_TRUE(selected);
    // Adding a cell that is already selected succeeds without change, and removing the only
    // selected cell is refused.
    EXPECT_EQ(selectable->AddToSelection(), S_OK) << "already in the selection";
    EXPECT_EQ(selectable->RemoveFromSelection(), uia::kInvalidOperation) << "the grid always keeps one cell";

    Ref<uia::ISelectionProvider> selection(as<uia::ISelectionProvider>(root, uia::kIidSelection));
    SAFEARRAY* cells = nullptr;
    ASSERT_EQ(selection->GetSelection(&cells), S_OK);
    LONG last = -1;
    // An upper bound of 0 means exactly one element.
    SafeArrayGetUBound(cells, 1, &last);
    EXPECT_EQ(last, 0) << "one cell";
    SafeArrayDestroy(cells);
    // Character 0x01 is what Ctrl+A produces. It selects every cell, the header rows included: 92.
    SendMessageW(grid, WM_CHAR, 0x01, 0);  // Ctrl+A
    cells = nullptr;
    selection->GetSelection(&cells);
    SafeArrayGetUBound(cells, 1, &last);
    EXPECT_EQ(last + 1, kGridRows * kGridColumns) << "every cell";
    SafeArrayDestroy(cells);

    // The query fails, so nothing is returned and nothing needs releasing.
    EXPECT_EQ(as<uia::ISelectionItemProvider>(item(0, 1).get(), uia::kIidSelectionItem), nullptr)
        << "a header cell cannot be selected alone";
}

// A refresh that changes a text: the cell's name is the new text, and the
// events go out only while a client listens.
TEST_F(GridAutomationTest, EventsGoOutOnlyWhileAClientListens) {
    useUiaCore(&kRecordingCore);
    gListening = true;
    gRaised.clear();
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(describe(gRaised), "[]") << "no client has asked for the grid's elements yet";
    // A WM_GETOBJECT for the UI Automation root id acts as a client's first request. From here on,
    // whether events go out depends on listening().
    SendMessageW(grid, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId));  // a client asks
    struct Case {
        bool listening;
        const char* what;
        const char* refreshedBase;  // a refresh with this pension base, or
        UINT key;                   // a key pressed on the grid
        const char* raised;
    };
    // The first two cases change the grid while no client listens, so nothing is raised. The same
    // 8000 refresh again changes no text. Going back to 6821 renames four cells: the base in
    // (2,0), and the 1091.36 amount in (2,1), (2,20) and (2,22).
    const Case cases[] = {
        {false, "a refresh that changes the pension base", "8000", 0, "[]"},
        {false, "a key that moves the focus", nullptr, VK_RIGHT, "[]"},
        {true, "the same refresh again", "8000", 0, "[]"},
        {true, "a refresh that changes it back", "6821", 0,
         "[name 2 0 6821, name 2 1 1091.36, name 2 20 1091.36, name 2 22 1091.36]"},
        {true, "a key that moves the focus", nullptr, VK_DOWN, "[focus 2 2]"},
    };
    for (const Case& c : cases) {
        gListening = c.listening;
        gRaised.clear();
        if (c.refreshedBase) {
            GridWindowSink sink(grid);
            fillContributionGrid(sink, config(c.refreshedBase));
        } else {
            SendMessageW(grid, WM_KEYDOWN, c.key, 0);
        }
        // Messages are pumped before reading gRaised, so posted work is handled as well.
        pumpMessages();
        EXPECT_EQ(describe(gRaised), c.raised) << c.what;
        // The name must follow the text in every case, whether or not a client listens.
        EXPECT_EQ(text(item(2, 1).get(), UIA_NamePropertyId), cellText(2, 1)) << c.what << ": the name is the text";
    }
    gListening = false;
    EXPECT_EQ(utf8(cellText(2, 1)), "1091.36");
}

// Windows XP has no uiautomationcore.dll: the grid answers MSAA alone, and
// works as before.
TEST_F(GridAutomationTest, WithoutTheLibraryTheGridAnswersMsaaAlone) {
    // A core with every entry empty stands for a system without the library. createGridAutomation
    // then gives null, the UI Automation request is answered with 0, and OBJID_CLIENT still gets
    // the MSAA object.
    const uia::Core none{};
    useUiaCore(&none);
    HWND fresh = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE, 10, 160, 300, 100, host, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(createGridAutomation(fresh), nullptr);
    EXPECT_EQ(SendMessageW(fresh, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0);
    EXPECT_NE(SendMessageW(fresh, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0) << "MSAA still answers";
    SetFocus(fresh);
    SendMessageW(fresh, WM_KEYDOWN, VK_RIGHT, 0);
    // The grid works as usual: text can be set, and VK_RIGHT moves the focus cell from column 1 to
    // 2.
    EXPECT_TRUE(gridSetCellText(fresh, 2, 1, "8000"));
    EXPECT_EQ(gridFocusCell(fresh).column, 2);
    DestroyWindow(fresh);
    pumpMessages();
}

// UI Automation calls the elements on threads of its own (Wine 8 does):
// each answer is worked out on the grid's thread, as the grid's state and
// its focus belong there; a forged call runs nothing.
struct OtherThreadCall {
    // Each result starts as E_FAIL, so a step the worker never reached shows up as a failure.
    IRawElementProviderSimple* cell = nullptr;
    HRESULT selected = E_FAIL;
    HRESULT named = E_FAIL;
    HRESULT focused = E_FAIL;
    std::wstring name;
    DWORD thread = 0;
};

// Runs on a new thread and records that thread's id, so the test can check the calls came from a
// thread other than the grid's.
DWORD WINAPI callFromOtherThread(void* p) {
    auto* c = static_cast<OtherThreadCall*>(p);
    c->thread = GetCurrentThreadId();
    Ref<uia::ISelectionItemProvider> item(as<uia::ISelectionItemProvider>(c->cell, uia::kIidSelectionItem));
    c->selected = item.get() ? item->Select() : E_NOINTERFACE;
    VARIANT v;
    VariantInit(&v);
    c->named = c->cell->GetPropertyValue(UIA_NamePropertyId, &v);
    if (v.vt == VT_BSTR) c->name.assign(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    // Only the grid's own thread can give it the keyboard focus.
    Ref<IRawElementProviderFragment> fragment(as<IRawElementProviderFragment>(c->cell, uia::kIidFragment));
    // Called from the worker thread. The grid's thread must be the one that gives the focus.
    c->focused = fragment->SetFocus();
    return 0;
}

TEST_F(GridAutomationTest, ElementsCalledOnAnotherThreadWorkOnTheGridsThread) {
    Element cell = item(2, 1);
    // The focus is moved to the host first, so the grid getting it back can only come from the
    // element's SetFocus.
    SetFocus(host);
    ASSERT_NE(GetFocus(), grid);
    OtherThreadCall call;
    call.cell = cell.get();
    const HANDLE thread = CreateThread(nullptr, 0, callFromOtherThread, &call, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_ALLINPUT) != WAIT_OBJECT_0) pumpMessages();
    CloseHandle(thread);
    EXPECT_NE(call.thread, GetCurrentThreadId());
    EXPECT_EQ(call.selected, S_OK);
    EXPECT_EQ(call.named, S_OK);
    EXPECT_EQ(utf8(call.name), "1091.36");
    const GridCell focus = gridFocusCell(grid);
    EXPECT_EQ(std::make_pair(focus.row, focus.column), std::make_pair(2, 1)) << "Select moved the focus cell";
    EXPECT_EQ(call.focused, S_OK);
    EXPECT_EQ(GetFocus(), grid) << "SetFocus gave the grid the keyboard focus";
    // wParam 1 stands for a call that was never queued; the grid answers it with 0.
    EXPECT_EQ(SendMessageW(grid, kGridThreadCall, 1, 0), 0) << "a number that names no waiting call";
}

// A reader can hold an element after the grid is gone.
TEST_F(GridAutomationTest, ElementsOfADestroyedGridAnswerThatTheyAreGone) {
    // The cell is fetched, and the root requested once through WM_GETOBJECT, before the window is
    // destroyed.
    Element cell = item(2, 1);
    ASSERT_NE(SendMessageW(grid, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId)), 0);
    DestroyWindow(grid);
    pumpMessages();
    VARIANT v;
    VariantInit(&v);
    // After DestroyWindow, the cell, the root and the root's Grid pattern all answer
    // kElementNotAvailable. TearDown still releases root, and its IsWindow check skips the second
    // destroy.
    EXPECT_EQ(cell->GetPropertyValue(UIA_NamePropertyId, &v), uia::kElementNotAvailable);
    EXPECT_EQ(root->GetPropertyValue(UIA_NamePropertyId, &v), uia::kElementNotAvailable);
    IRawElementProviderSimple* none = nullptr;
    Ref<uia::IGridProvider> g(as<uia::IGridProvider>(root, uia::kIidGrid));
    ASSERT_NE(g.get(), nullptr) << "its interfaces stay what they were";
    EXPECT_EQ(g->GetItem(0, 0, &none), uia::kElementNotAvailable);
}

}  // namespace
