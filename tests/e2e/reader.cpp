// reader: reads a running Tarvesk the way a screen reader does, through MSAA
// from another process. The end-to-end tests call it under Wine.
//
//   reader table            the grid's accessible tree, one fact a line:
//                             table ROLE CHILDREN
//                             row R ROLE CHILDREN
//                             names R  the 23 cell names, tab-separated
//                             roles R  the 23 cell roles, tab-separated
//                             description R C TEXT     for (2,1) and (3,22)
//                             state R C HEX            for (0,1), (2,1)
//                             hit ROLE ROLE NAME        accHitTest down from the table at the centre of (2,1)
//                             right-of-2-1 NAME        accNavigate(NAVDIR_RIGHT) from (2,1)
//                             button NAME / groupbox NAME
//   reader focus KEY...     presses each key (left, right, up, down) and
//                           prints "focus R C NAME" for every EVENT_OBJECT_FOCUS
//                           on a cell, the cell taken from AccessibleObjectFromEvent
//   reader refresh          clicks the refresh button (WM_COMMAND) and prints
//                           "name R C NAME" for every EVENT_OBJECT_NAMECHANGE
//   reader uia              the grid through UI Automation's node API (the
//                           client functions that Wine 8 has), one fact a line:
//                             grid CONTROLTYPE FOCUSABLE NAME
//                             item ID CONTROLTYPE NAME    every element that a walk
//                                                          of the grid's children finds
//                             help ID TEXT                 for R2C1 and R3C22, and
//                             description ID TEXT          the same cells' MSAA
//                                                          descriptions; line
//                                                          breaks written as \n
//                           or "none" when the grid gives UI Automation nothing
//   reader flood msaa|uia N asks the grid N times for its MSAA object (OBJID_CLIENT)
//                           or its UI Automation root, as a reader does, and
//                           collects none of the answers; then prints, each
//                           as "NAME BEFORE AFTER":
//                             answers 0 K           how many of the N were answered
//                             waiting 0 K           how many of them still wait: their
//                                                   atoms still carry their names
//                             atoms FREE FREE       global atoms that could be added
//                                                   (they are deleted again)
//                             memory BYTES BYTES    Tarvesk's private commit
//   reader atoms            how many global atoms could be added now
//
// Names are UTF-8. Exit code 0 on success, 1 when something is missing.
#include <windows.h>
#include <oleacc.h>
// GetProcessMemoryInfo from kernel32, as Windows 7 and Wine have it.
#define PSAPI_VERSION 2
#include <psapi.h>

#include "shell/uia_api.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 23;

std::string utf8(const wchar_t* wide, int length = -1) {
    if (!wide) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), n, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back();  // the NUL
    return out;
}

std::string bstrText(BSTR b) {
    std::string s = b ? utf8(b, static_cast<int>(SysStringLen(b))) : std::string();
    SysFreeString(b);
    return s;
}

VARIANT childId(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

const VARIANT kSelf = childId(CHILDID_SELF);

struct Windows {
    HWND main = nullptr;
    HWND grid = nullptr;
    HWND button = nullptr;
    HWND group = nullptr;
};

BOOL CALLBACK collect(HWND hwnd, LPARAM lParam) {
    auto* w = reinterpret_cast<Windows*>(lParam);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiW(name, L"TarveskGrid") == 0) w->grid = hwnd;
    if (lstrcmpiW(name, L"Button") == 0 && type == BS_PUSHBUTTON) w->button = hwnd;
    if (lstrcmpiW(name, L"Button") == 0 && type == BS_GROUPBOX) w->group = hwnd;
    return TRUE;
}

Windows findWindows() {
    Windows w;
    w.main = FindWindowW(L"TarveskMainWindow", L"Tarvesk");
    if (w.main) EnumChildWindows(w.main, collect, reinterpret_cast<LPARAM>(&w));
    return w;
}

IAccessible* clientObject(HWND hwnd) {
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&acc))))
        return nullptr;
    return acc;
}

long roleOf(IAccessible* acc, const VARIANT& child) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(acc->get_accRole(child, &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
}

long childCount(IAccessible* acc) {
    long n = -1;
    return SUCCEEDED(acc->get_accChildCount(&n)) ? n : -1;
}

// The children as objects, the way AccessibleChildren hands them to readers.
std::vector<IAccessible*> children(IAccessible* acc) {
    std::vector<IAccessible*> out;
    const long n = childCount(acc);
    if (n <= 0) return out;
    std::vector<VARIANT> got(static_cast<size_t>(n));
    long obtained = 0;
    if (FAILED(AccessibleChildren(acc, 0, n, got.data(), &obtained))) return out;
    for (long i = 0; i < obtained; ++i) {
        IAccessible* child = nullptr;
        if (got[i].vt == VT_DISPATCH && got[i].pdispVal) {
            got[i].pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
        }
        VariantClear(&got[i]);
        out.push_back(child);
    }
    return out;
}

std::string nameOf(IAccessible* acc, const VARIANT& child) {
    BSTR name = nullptr;
    if (FAILED(acc->get_accName(child, &name))) return "<failed>";
    return bstrText(name);
}

void printNames(const char* what, HWND hwnd) {
    IAccessible* acc = clientObject(hwnd);
    std::printf("%s %s\n", what, acc ? nameOf(acc, kSelf).c_str() : "<none>");
    if (acc) acc->Release();
}

int readTable() {
    const Windows w = findWindows();
    IAccessible* table = w.grid ? clientObject(w.grid) : nullptr;
    if (!table) {
        std::fputs("reader: no accessible grid\n", stderr);
        return 1;
    }
    std::printf("table %ld %ld\n", roleOf(table, kSelf), childCount(table));
    std::vector<IAccessible*> rows = children(table);
    for (size_t r = 0; r < rows.size(); ++r) {
        IAccessible* row = rows[r];
        if (!row) {
            std::printf("row %zu missing\n", r);
            continue;
        }
        std::printf("row %zu %ld %ld\n", r, roleOf(row, kSelf), childCount(row));
        std::string names = "names " + std::to_string(r);
        std::string roles = "roles " + std::to_string(r);
        for (long c = 1; c <= kColumns; ++c) {
            names += "\t" + nameOf(row, childId(c));
            roles += "\t" + std::to_string(roleOf(row, childId(c)));
        }
        std::printf("%s\n%s\n", names.c_str(), roles.c_str());
    }

    // Cells by their IDs on the table, as events name them.
    auto cellId = [](int row, int column) { return childId(1 + kRows + row * kColumns + column); };
    for (const auto& rc : {std::pair{2, 1}, std::pair{3, 22}, std::pair{0, 1}}) {
        BSTR text = nullptr;
        table->get_accDescription(cellId(rc.first, rc.second), &text);
        std::printf("description %d %d %s\n", rc.first, rc.second, bstrText(text).c_str());
    }
    for (const auto& rc : {std::pair{0, 1}, std::pair{2, 1}}) {
        VARIANT state;
        VariantInit(&state);
        table->get_accState(cellId(rc.first, rc.second), &state);
        std::printf("state %d %d %lx\n", rc.first, rc.second, state.vt == VT_I4 ? state.lVal : -1L);
    }

    // Hit testing, one level at a time, at the centre of (2,1).
    if (rows.size() == kRows && rows[2]) {
        long x = 0, y = 0, width = 0, height = 0;
        rows[2]->accLocation(&x, &y, &width, &height, childId(2));
        // A reader descends: the table names the row, the row the cell.
        IAccessible* level = table;
        level->AddRef();
        std::string path;
        for (int depth = 0; depth < 2 && level; ++depth) {
            VARIANT hit;
            VariantInit(&hit);
            level->accHitTest(x + width / 2, y + height / 2, &hit);
            IAccessible* below = nullptr;
            if (hit.vt == VT_DISPATCH) hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&below));
            path += hit.vt == VT_I4 && hit.lVal != CHILDID_SELF ? " " + nameOf(level, hit)
                    : below                                     ? " " + std::to_string(roleOf(below, kSelf))
                                                                : std::string(" <none>");
            VariantClear(&hit);
            level->Release();
            level = below;
        }
        if (level) {
            path += " " + nameOf(level, kSelf);
            level->Release();
        }
        std::printf("hit%s\n", path.c_str());

        VARIANT next;
        VariantInit(&next);
        rows[2]->accNavigate(NAVDIR_RIGHT, childId(2), &next);
        IAccessible* right = nullptr;
        if (next.vt == VT_DISPATCH) next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&right));
        VariantClear(&next);
        std::printf("right-of-2-1 %s\n", right ? nameOf(right, kSelf).c_str() : "<none>");
        if (right) right->Release();
    }
    for (IAccessible* row : rows) {
        if (row) row->Release();
    }
    table->Release();

    printNames("button", w.button);
    printNames("groupbox", w.group);
    return 0;
}

// ---- Events -------------------------------------------------------------------

HWND gGrid = nullptr;

void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (hwnd != gGrid || object != OBJID_CLIENT || child < 1 + kRows) return;
    IAccessible* acc = nullptr;
    VARIANT which;
    VariantInit(&which);
    if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child), &acc, &which))) {
        std::printf("event %lx: no object\n", event);
        return;
    }
    const long index = child - 1 - kRows;
    std::printf("%s %ld %ld %s\n", event == EVENT_OBJECT_FOCUS ? "focus" : "name", index / kColumns, index % kColumns,
                nameOf(acc, which).c_str());
    std::fflush(stdout);
    VariantClear(&which);
    acc->Release();
}

void pumpFor(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void pressKey(WORD vk) {
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        in[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(2, in, sizeof(INPUT));
}

int watch(DWORD event, int argc, wchar_t** argv, DWORD settle) {
    const Windows w = findWindows();
    if (!w.grid) return 1;
    gGrid = w.grid;
    DWORD process = 0;
    GetWindowThreadProcessId(w.main, &process);
    const HWINEVENTHOOK hook = SetWinEventHook(event, event, nullptr, onEvent, process, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) return 1;
    if (event == EVENT_OBJECT_FOCUS) {
        SetForegroundWindow(w.main);
        pumpFor(settle);
        for (int i = 2; i < argc; ++i) {
            const std::wstring key = argv[i];
            pressKey(key == L"left" ? VK_LEFT : key == L"right" ? VK_RIGHT : key == L"up" ? VK_UP : VK_DOWN);
            pumpFor(settle);
        }
    } else {
        // As a click of the button does; posted, so that the events arrive while we pump.
        PostMessageW(w.main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w.button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(w.button));
        pumpFor(settle);
    }
    UnhookWinEvent(hook);
    return 0;
}

// ---- UI Automation, through the node API ------------------------------------------

struct NodeApi {
    uia::NodeFromHandleFn nodeFromHandle;
    uia::GetPropertyValueFn getPropertyValue;
    uia::NavigateFn navigate;
    uia::NodeFromVariantFn nodeFromVariant;
    uia::NodeReleaseFn nodeRelease;
};

template <typename Function>
bool bind(HMODULE library, const char* name, Function& f) {
    f = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return f != nullptr;
}

std::string nodeText(const NodeApi& api, uia::HUIANODE node, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(api.getPropertyValue(node, id, &v))) return "<failed>";
    std::string s = v.vt == VT_BSTR   ? utf8(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal)))
                    : v.vt == VT_I4   ? std::to_string(v.lVal)
                    : v.vt == VT_BOOL ? (v.boolVal ? "true" : "false")
                                      : std::string();
    VariantClear(&v);
    return s;
}

std::string oneLine(std::string text) {
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
    return text;
}

// The node in that direction from `node`, or null.
uia::HUIANODE step(const NodeApi& api, uia::HUIANODE node, NavigateDirection direction) {
    uia::UiaCondition all{uia::ConditionType_True};
    uia::UiaCacheRequest request{&all, uia::TreeScope_Element, nullptr, 0, nullptr, 0, uia::AutomationElementMode_Full};
    SAFEARRAY* data = nullptr;
    BSTR tree = nullptr;
    uia::HUIANODE found = nullptr;
    if (SUCCEEDED(api.navigate(node, direction, &all, &request, &data, &tree)) && data) {
        LONG at[2] = {0, 0};
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(SafeArrayGetElement(data, at, &v))) api.nodeFromVariant(&v, &found);
        VariantClear(&v);
    }
    if (data) SafeArrayDestroy(data);
    SysFreeString(tree);
    return found;
}

int readAutomation() {
    HMODULE library = LoadLibraryW(L"uiautomationcore.dll");
    NodeApi api{};
    if (!library || !bind(library, "UiaNodeFromHandle", api.nodeFromHandle) ||
        !bind(library, "UiaGetPropertyValue", api.getPropertyValue) || !bind(library, "UiaNavigate", api.navigate) ||
        !bind(library, "UiaHUiaNodeFromVariant", api.nodeFromVariant) ||
        !bind(library, "UiaNodeRelease", api.nodeRelease)) {
        std::fputs("no UI Automation node API here\n", stderr);
        return 1;
    }
    const Windows w = findWindows();
    uia::HUIANODE grid = nullptr;
    if (!w.grid || FAILED(api.nodeFromHandle(w.grid, &grid)) || !grid) {
        std::puts("none");
        return 0;
    }
    std::printf("grid %s %s %s\n", nodeText(api, grid, UIA_ControlTypePropertyId).c_str(),
                nodeText(api, grid, UIA_IsKeyboardFocusablePropertyId).c_str(),
                nodeText(api, grid, UIA_NamePropertyId).c_str());
    IAccessible* table = clientObject(w.grid);
    uia::HUIANODE at = step(api, grid, NavigateDirection_FirstChild);
    for (int guard = 0; at && guard < 1000; ++guard) {
        const std::string id = nodeText(api, at, UIA_AutomationIdPropertyId);
        std::printf("item %s %s %s\n", id.c_str(), nodeText(api, at, UIA_ControlTypePropertyId).c_str(),
                    nodeText(api, at, UIA_NamePropertyId).c_str());
        if (id == "R2C1" || id == "R3C22") {
            std::printf("help %s %s\n", id.c_str(), oneLine(nodeText(api, at, UIA_HelpTextPropertyId)).c_str());
            const long child = 1 + kRows + (id == "R2C1" ? 2 * kColumns + 1 : 3 * kColumns + 22);
            BSTR description = nullptr;
            if (table) table->get_accDescription(childId(child), &description);
            std::printf("description %s %s\n", id.c_str(), oneLine(bstrText(description)).c_str());
        }
        uia::HUIANODE next = step(api, at, NavigateDirection_NextSibling);
        api.nodeRelease(at);
        at = next;
    }
    api.nodeRelease(grid);
    if (table) table->Release();
    return 0;
}

// ---- Answers that nobody collects ---------------------------------------------

// How many more global atoms the session's table takes now; the ones added
// to count are deleted again.
int freeAtoms() {
    std::vector<ATOM> added;
    wchar_t name[64];
    for (;;) {
        wsprintfW(name, L"reader-free-atom-%lu-%u", GetCurrentProcessId(), static_cast<unsigned>(added.size()));
        const ATOM atom = GlobalAddAtomW(name);
        if (!atom) break;
        added.push_back(atom);
    }
    for (ATOM atom : added) GlobalDeleteAtom(atom);
    return static_cast<int>(added.size());
}

// The atom's name, or "" for a value that names no atom.
std::wstring atomName(LRESULT value) {
    wchar_t name[256];
    const UINT n = value > 0 && value <= 0xFFFF ? GlobalGetAtomNameW(static_cast<ATOM>(value), name, 256) : 0;
    return std::wstring(name, n);
}

// The process's private commit in bytes.
unsigned long memoryOf(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PagefileUsage : 0;
}

int flood(const std::wstring& kind, int n) {
    const Windows w = findWindows();
    if (!w.grid || n <= 0 || (kind != L"msaa" && kind != L"uia")) return 1;
    DWORD id = 0;
    GetWindowThreadProcessId(w.grid, &id);
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) {
        std::fprintf(stderr, "reader: cannot open Tarvesk's process (%lu)\n", GetLastError());
        return 1;
    }
    // As AccessibleObjectFromWindow and UiaNodeFromHandle ask under Wine.
    const WPARAM flags = kind == L"msaa" ? 0xFFFFFFFF : 0;
    const LPARAM object = kind == L"msaa" ? static_cast<LPARAM>(OBJID_CLIENT) : static_cast<LPARAM>(uia::kRootObjectId);
    const int atomsBefore = freeAtoms();
    const unsigned long memoryBefore = memoryOf(process);
    // Each answer with its atom's name when it came: an atom freed and given
    // out again names another answer, so an answer waits while its pair holds.
    std::set<std::pair<LRESULT, std::wstring>> given;
    int answers = 0;
    for (int i = 0; i < n; ++i) {
        const LRESULT answer = SendMessageW(w.grid, WM_GETOBJECT, flags, object);
        if (answer <= 0) continue;
        ++answers;
        given.insert({answer, atomName(answer)});
    }
    int waiting = 0;
    for (const auto& [answer, name] : given) waiting += !name.empty() && atomName(answer) == name;
    const unsigned long memoryAfter = memoryOf(process);
    std::printf("answers 0 %d\nwaiting 0 %d\natoms %d %d\nmemory %lu %lu\n", answers, waiting, atomsBefore, freeAtoms(),
                memoryBefore, memoryAfter);
    CloseHandle(process);
    return 0;
}

}  // namespace

// wmain: the arguments arrive as UTF-16, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    // Wine's MSAA needs COM on the reader's side (CO_E_NOTINITIALIZED otherwise).
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const DWORD settle =
        static_cast<DWORD>(_wtoi(_wgetenv(L"READER_SETTLE_MS") ? _wgetenv(L"READER_SETTLE_MS") : L"1000"));
    int code = 2;
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"table")
        code = readTable();
    else if (command == L"focus")
        code = watch(EVENT_OBJECT_FOCUS, argc, argv, settle);
    else if (command == L"refresh")
        code = watch(EVENT_OBJECT_NAMECHANGE, argc, argv, settle * 3);
    else if (command == L"uia")
        code = readAutomation();
    else if (command == L"flood" && argc == 4)
        code = flood(argv[2], _wtoi(argv[3]));
    else if (command == L"atoms")
        code = std::printf("%d\n", freeAtoms()) > 0 ? 0 : 1;
    else
        std::fputs("usage: reader table|focus KEY...|refresh|uia|flood msaa|uia N|atoms\n", stderr);
    std::fflush(stdout);
    CoUninitialize();
    return code;
}
