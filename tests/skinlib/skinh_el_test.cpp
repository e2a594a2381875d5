// SkinH_EL.dll as the program uses it: loaded from its file, the export
// found by its plain name, called with the program's six arguments on the
// GUI thread, the skin's bytes overwritten and freed as soon as it returns.
// The windows are real, so under Wine these tests need an X display.
//
// The library keeps its skin for the life of the process, so each test
// attaches the skin it needs; the one that needs a library to which no skin
// was ever given loads a copy of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "skinlib/skin_format.h"
#include "skinlib/skinh_el.h"
#include "tests/support/win32_test_support.h"

namespace {

constexpr wchar_t kHostClass[] = L"SkinTestHost";
// A window that opts out of the skin, as the program's table control does.
constexpr wchar_t kOptedOutClass[] = L"SkinTestOptedOut";
constexpr int kDefaultSkin = 11;
constexpr int kSkinWithFont = 14;       // 砚台: 宋体, 9 points
constexpr int kOtherSkinWithFont = 23;  // 薰衣草: 微软雅黑, 9 points

std::string skinBytes(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "/skin%02d.she", number);
    std::ifstream in(hostPath(TARVESK_SKIN_DIR) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The skin's bytes without the record of `tag`.
std::string withoutRecord(const std::string& skin, uint16_t tag) {
    std::string out = skin.substr(0, kSkinHeaderBytes);
    for (size_t at = kSkinHeaderBytes; at + 4 <= skin.size();) {
        const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(skin[i])); };
        const size_t length = byte(at + 2) | byte(at + 3) << 8;
        if ((byte(at) | byte(at + 1) << 8) != tag) out += skin.substr(at, 4 + length);
        at += 4 + length;
    }
    return out;
}

Skin skinNumber(int number) {
    const std::string bytes = skinBytes(number);
    const SkinParseResult r = parseSkin(bytes.data(), static_cast<long>(bytes.size()));
    EXPECT_EQ(r.status, SkinStatus::ok) << "skin " << number;
    return r.skin;
}

COLORREF colourOf(const Skin& skin, SkinColour role) {
    const Rgb c = skin.colour(role);
    return RGB(c.red, c.green, c.blue);
}

std::string show(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

LRESULT CALLBACK plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK optedOutProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) SetPropW(hwnd, kSkinNoThemeProperty, hwnd);
    if (msg == WM_NCDESTROY) RemovePropW(hwnd, kSkinNoThemeProperty);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

WNDPROC procOf(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); }

bool isSubclassed(HWND hwnd) { return procOf(hwnd) != reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC)); }

COLORREF brushColour(LRESULT brush) {
    LOGBRUSH lb = {};
    if (!brush || !GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof lb, &lb)) return CLR_INVALID;
    return lb.lbColor;
}

// The colour that WM_CTLCOLORSTATIC gives a control's parent.
COLORREF staticBrushColour(HWND parent, HWND control) {
    HDC dc = GetDC(control);
    const LRESULT brush =
        SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    ReleaseDC(control, dc);
    return brushColour(brush);
}

std::wstring fontFace(HFONT font) {
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return L"<none>";
    return lf.lfFaceName;
}

HFONT fontOf(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)); }

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

SkinAttachFunction attachOf(HMODULE library) {
    return library
               ? reinterpret_cast<SkinAttachFunction>(reinterpret_cast<void*>(GetProcAddress(library, kSkinAttachName)))
               : nullptr;
}

// A copy of the library under another name: a module with state of its own,
// to which no skin was ever given, whatever the other tests attached.
class FreshLibrary {
public:
    FreshLibrary() {
        wchar_t folder[MAX_PATH];
        if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"skn", 0, path_)) return;
        if (CopyFileW(wide(hostPath(TARVESK_SKIN_LIBRARY)).c_str(), path_, FALSE)) module_ = LoadLibraryW(path_);
    }
    ~FreshLibrary() {
        if (module_) FreeLibrary(module_);
        if (path_[0]) DeleteFileW(path_);
    }
    SkinAttachFunction attach() const { return attachOf(module_); }

private:
    wchar_t path_[MAX_PATH] = {};
    HMODULE module_ = nullptr;
};

class SkinLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = LoadLibraryW(wide(hostPath(TARVESK_SKIN_LIBRARY)).c_str());
        ASSERT_NE(library, nullptr) << "cannot load " << TARVESK_SKIN_LIBRARY;
        attachFunction = attachOf(library);
        ASSERT_NE(attachFunction, nullptr) << "no export named exactly " << kSkinAttachName;

        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = plainProc;
        wc.hInstance = instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kHostClass;
        RegisterClassExW(&wc);
        // A stand-in for the table control, which opts out as it does.
        wc.lpfnWndProc = optedOutProc;
        wc.lpszClassName = kOptedOutClass;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassExW(&wc);

        // Like the program's window: a group box holding the table and a
        // wrapping push button, made before the skin and still hidden.
        host = CreateWindowExW(0, kHostClass, L"Tarvesk", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                               0, 1165, 236, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(host, nullptr) << "no top-level window: under Wine these tests need an X display (DISPLAY)";
        group = CreateWindowExW(WS_EX_CONTROLPARENT, L"BUTTON", L"Tarvesk", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 5, 5,
                                1150, 200, host, nullptr, instance, nullptr);
        grid = CreateWindowExW(0, kOptedOutClass, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 1133, 125, group,
                               nullptr, instance, nullptr);
        editor = CreateWindowExW(0, L"EDIT", L"6821", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 64, 32, 56, 20, grid,
                                 nullptr, instance, nullptr);
        button = CreateWindowExW(
            0, L"BUTTON", L"\u66F4\u6539\u914D\u7F6E\u6587\u4EF6\u4FDD\u5B58\u540E\uFF0C\u624B\u52A8\u5237\u65B0",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 500, 155, 200,
            30, group, nullptr, instance, nullptr);
        label = CreateWindowExW(0, L"STATIC", L"label", WS_CHILD | WS_VISIBLE, 10, 210, 100, 16, host, nullptr,
                                instance, nullptr);
        field = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 120, 208, 100, 20, host, nullptr,
                                instance, nullptr);
        ASSERT_TRUE(group && grid && editor && button && label && field);
        ownFont = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        for (HWND h : {button, label, field, editor}) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(ownFont), 0);
        pumpMessages();
    }

    static void TearDownTestSuite() {
        if (host) DestroyWindow(host);
        host = nullptr;
        pumpMessages();
        // The library pins itself once a skin is attached; this only drops our reference.
        if (library) FreeLibrary(library);
    }

    // As the program calls it: a copy of the skin in a buffer of its own,
    // released straight after the call. Overwritten first, so that a library
    // that kept the address would show it.
    static int32_t attach(const std::string& bytes, SkinAttachFunction through = attachFunction) {
        char* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, bytes.size() + 1));
        std::memcpy(copy, bytes.data(), bytes.size());
        const int32_t result = through(copy, static_cast<int32_t>(bytes.size()), "", 0, 0, 0);
        std::memset(copy, 0xEE, bytes.size());
        HeapFree(GetProcessHeap(), 0, copy);
        return result;
    }

    static int32_t attachSkin(int number) { return attach(skinBytes(number)); }

    static HMODULE library;
    static SkinAttachFunction attachFunction;
    static HWND host, group, grid, editor, button, label, field;
    static HFONT ownFont;
};

HMODULE SkinLibraryTest::library = nullptr;
SkinAttachFunction SkinLibraryTest::attachFunction = nullptr;
HWND SkinLibraryTest::host = nullptr;
HWND SkinLibraryTest::group = nullptr;
HWND SkinLibraryTest::grid = nullptr;
HWND SkinLibraryTest::editor = nullptr;
HWND SkinLibraryTest::button = nullptr;
HWND SkinLibraryTest::label = nullptr;
HWND SkinLibraryTest::field = nullptr;
HFONT SkinLibraryTest::ownFont = nullptr;

// Refused bytes change nothing: not in a library that never had a skin (no
// window subclassed, no hook), and not in one whose skin is in force.
TEST_F(SkinLibraryTest, BadSkinsChangeNothing) {
    const std::string good = skinBytes(kDefaultSkin);
    ASSERT_FALSE(good.empty());
    std::string version2 = good;
    version2[4] = 2;
    const std::string captionTextMissing = withoutRecord(good, skinColourInfo(SkinColour::captionText).tag);
    struct Case {
        const char* what;
        std::string bytes;
        int32_t result;
    };
    const Case cases[] = {
        {"no bytes", "", int32_t(SkinStatus::emptyInput)},
        {"not a skin", "MZ\x90", int32_t(SkinStatus::badMagic)},
        {"header cut", ".SHE", int32_t(SkinStatus::truncatedHeader)},
        {"version 2", version2, int32_t(SkinStatus::badVersion)},
        {"a colour missing", captionTextMissing, int32_t(SkinStatus::missingRecord)},
        {"a record overrunning", good + std::string("\x01\x00\x40\x00", 4), int32_t(SkinStatus::recordOverrun)},
    };
    const auto expectNothingChanges = [&](SkinAttachFunction through) {
        const HWND windows[] = {host, group, grid, editor, button, label, field};
        std::vector<WNDPROC> before;
        for (HWND h : windows) before.push_back(procOf(h));
        const COLORREF face = staticBrushColour(host, label);

        for (const Case& c : cases) EXPECT_EQ(attach(c.bytes, through), c.result) << c.what;
        EXPECT_EQ(through(nullptr, 100, "", 0, 0, 0), int32_t(SkinStatus::nullInput));
        EXPECT_EQ(through(good.data(), -5, "", 0, 0, 0), int32_t(SkinStatus::emptyInput));

        for (size_t i = 0; i < std::size(windows); ++i) EXPECT_EQ(procOf(windows[i]), before[i]) << "window " << i;
        EXPECT_EQ(staticBrushColour(host, label), face);
        // A button made now gets what the one made before got: no new hook.
        const HWND later =
            CreateWindowExW(0, L"BUTTON", L"later", WS_CHILD, 0, 0, 10, 10, host, nullptr, nullptr, nullptr);
        EXPECT_EQ(procOf(later), procOf(button));
        DestroyWindow(later);
    };

    const FreshLibrary fresh;
    ASSERT_NE(fresh.attach(), nullptr) << "cannot load a copy of " << TARVESK_SKIN_LIBRARY;
    {
        SCOPED_TRACE("a library never given a skin");
        expectNothingChanges(fresh.attach());
    }
    ASSERT_EQ(attachSkin(kDefaultSkin), 0);
    {
        SCOPED_TRACE("a library with a skin in force");
        expectNothingChanges(attachFunction);
    }
}

TEST_F(SkinLibraryTest, EverySkinAttachesAndReplacesTheOneBefore) {
    LRESULT previousBrush = 0;
    for (int number = 1; number <= 33; ++number) {
        SCOPED_TRACE("skin " + std::to_string(number));
        const std::string bytes = skinBytes(number);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(attach(bytes), 0);
        const COLORREF face = colourOf(skinNumber(number), SkinColour::windowFace);
        HDC dc = GetDC(label);
        const LRESULT brush =
            SendMessageW(host, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
        EXPECT_EQ(GetTextColor(dc), colourOf(skinNumber(number), SkinColour::windowText));
        ReleaseDC(label, dc);
        EXPECT_EQ(brushColour(brush), face) << "got " << show(brushColour(brush)) << ", wanted " << show(face);
        // The replaced skin's brush is gone, not leaked.
        if (previousBrush) {
            EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(previousBrush)), 0u);
        }
        previousBrush = brush;

        Snapshot erased(host, WM_ERASEBKGND);
        EXPECT_EQ(erased.at(3, 3), face);
    }
}

TEST_F(SkinLibraryTest, ExistingWindowsAreSubclassedButNotTheOptedOut) {
    ASSERT_EQ(attachSkin(kDefaultSkin), 0);
    for (HWND h : {host, group, button, label, field}) EXPECT_TRUE(isSubclassed(h)) << h;
    EXPECT_FALSE(isSubclassed(grid)) << "the window that opts out";
    EXPECT_FALSE(isSubclassed(editor)) << "the edit inside it";
    // The group box answers for its children as its parent does.
    EXPECT_EQ(staticBrushColour(group, button), colourOf(skinNumber(kDefaultSkin), SkinColour::windowFace));
}

TEST_F(SkinLibraryTest, LaterWindowsAreSubclassedButNotTheOptedOut) {
    ASSERT_EQ(attachSkin(kDefaultSkin), 0);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto make = [&](const wchar_t* cls, DWORD style, HWND parent, DWORD exStyle = 0) {
        return CreateWindowExW(exStyle, cls, L"", style, 0, 0, 200, 100, parent, nullptr, instance, nullptr);
    };
    const HWND laterButton = make(L"Button", WS_CHILD | BS_DEFPUSHBUTTON, host);
    const HWND laterEdit = make(L"Edit", WS_CHILD | WS_BORDER, host);
    const HWND laterStatic = make(L"Static", WS_CHILD, host);
    const HWND dialog = make(L"#32770", WS_POPUP | WS_CAPTION | WS_SYSMENU, host, WS_EX_DLGMODALFRAME);
    const HWND laterTop = make(kHostClass, WS_OVERLAPPEDWINDOW, nullptr);
    const HWND optedOutChild = make(kOptedOutClass, WS_CHILD, host);
    const HWND panel = make(kHostClass, WS_CHILD, optedOutChild);
    const HWND optedOutTop = make(kOptedOutClass, WS_OVERLAPPEDWINDOW, nullptr);
    struct Case {
        const char* what;
        HWND hwnd;
        bool subclassed;
    };
    const Case cases[] = {
        {"a push button", laterButton, true},
        {"an edit", laterEdit, true},
        {"a static", laterStatic, true},
        {"a dialog", dialog, true},
        {"a top-level window with a caption", laterTop, true},
        {"a popup without a caption, no frame to skin", make(kHostClass, WS_POPUP, nullptr, WS_EX_TOOLWINDOW), false},
        {"a child that opts out", optedOutChild, false},
        {"an edit inside it", make(L"Edit", WS_CHILD | WS_BORDER, optedOutChild), false},
        {"a button two levels inside it", make(L"Button", WS_CHILD | BS_PUSHBUTTON, panel), false},
        {"a top-level window with a caption that opts out", optedOutTop, false},
        {"an edit inside that one", make(L"Edit", WS_CHILD | WS_BORDER, optedOutTop), false},
        {"a dialog that it merely owns", make(L"#32770", WS_POPUP | WS_CAPTION, optedOutTop), true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.hwnd, nullptr) << c.what;
        EXPECT_EQ(isSubclassed(c.hwnd), c.subclassed) << c.what;
    }
    const COLORREF face = colourOf(skinNumber(kDefaultSkin), SkinColour::windowFace);
    EXPECT_EQ(staticBrushColour(dialog, laterStatic), face);
    EXPECT_EQ(staticBrushColour(laterTop, laterStatic), face);
    // Everything the skin does not draw goes to the window's own procedure.
    EXPECT_EQ(SendMessageW(laterEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc")), TRUE);
    EXPECT_EQ(GetWindowTextLengthW(laterEdit), 3);
    // Children first go with their parents; the dialog goes with its owner.
    for (HWND h : {laterButton, laterEdit, laterStatic, dialog, laterTop, optedOutChild, optedOutTop}) DestroyWindow(h);
    for (const Case& c : cases) {
        if (IsWindow(c.hwnd)) DestroyWindow(c.hwnd);
    }
    pumpMessages();
}

// What the timer saw of the message box while it was up.
struct MessageBoxSeen {
    bool found = false;
    bool dialogSubclassed = false;
    bool staticSubclassed = false;
    bool buttonSubclassed = false;
    bool staticKeepsDialogFont = false;
    COLORREF brush = CLR_INVALID;
};
MessageBoxSeen gSeen;

BOOL CALLBACK findVisibleDialog(HWND h, LPARAM out) {
    wchar_t name[16];
    if (GetClassNameW(h, name, 16) && std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(h)) {
        *reinterpret_cast<HWND*>(out) = h;
        return FALSE;
    }
    return TRUE;
}

// Runs inside MessageBoxW's own message loop.
void CALLBACK inspectMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findVisibleDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || gSeen.found) return;
    gSeen.found = true;
    gSeen.dialogSubclassed = isSubclassed(dialog);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16];
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Static") == 0) {
            gSeen.staticSubclassed = isSubclassed(child);
            gSeen.staticKeepsDialogFont = fontOf(child) == fontOf(dialog);
            gSeen.brush = staticBrushColour(dialog, child);
        }
        if (_wcsicmp(name, L"Button") == 0) gSeen.buttonSubclassed = isSubclassed(child);
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// A message box made after the skin: its dialog and its controls are
// skinned, but its text keeps the font that the box was laid out for.
TEST_F(SkinLibraryTest, MessageBoxIsSkinned) {
    ASSERT_EQ(attachSkin(kSkinWithFont), 0);
    gSeen = MessageBoxSeen{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, inspectMessageBox);
    const int answer = MessageBoxW(host, L"\u5237\u65B0", L"Tarvesk", MB_OK);
    KillTimer(nullptr, timer);
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(gSeen.found) << "the message box never showed";
    EXPECT_TRUE(gSeen.dialogSubclassed);
    EXPECT_TRUE(gSeen.staticSubclassed);
    EXPECT_TRUE(gSeen.buttonSubclassed);
    EXPECT_TRUE(gSeen.staticKeepsDialogFont);
    EXPECT_EQ(gSeen.brush, colourOf(skinNumber(kSkinWithFont), SkinColour::windowFace));
}

TEST_F(SkinLibraryTest, PushButtonIsDrawnInTheSkinColours) {
    for (int number : {kDefaultSkin, 1, 12, 31}) {
        SCOPED_TRACE("skin " + std::to_string(number));
        ASSERT_EQ(attachSkin(number), 0);
        const Skin skin = skinNumber(number);
        SetFocus(host);

        const Snapshot plain(button, WM_PRINTCLIENT);
        EXPECT_EQ(plain.at(0, 0), colourOf(skin, SkinColour::buttonBorder));
        EXPECT_EQ(plain.at(5, 5), colourOf(skin, SkinColour::buttonFace));
        EXPECT_TRUE(plain.contains(colourOf(skin, SkinColour::buttonText))) << "no label drawn";

        SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        const Snapshot hover(button, WM_PRINTCLIENT);
        EXPECT_EQ(hover.at(5, 5), colourOf(skin, SkinColour::buttonHover));
        SendMessageW(button, WM_MOUSELEAVE, 0, 0);

        SendMessageW(button, BM_SETSTATE, TRUE, 0);
        const Snapshot pressed(button, WM_PRINTCLIENT);
        EXPECT_EQ(pressed.at(5, 5), colourOf(skin, SkinColour::buttonPressed));
        SendMessageW(button, BM_SETSTATE, FALSE, 0);

        const Snapshot box(group, WM_PRINTCLIENT);
        EXPECT_EQ(box.at(0, box.height() - 1), colourOf(skin, SkinColour::groupFrame));
        EXPECT_EQ(box.at(box.width() / 2, box.height() - 1), colourOf(skin, SkinColour::groupFrame));
        EXPECT_TRUE(box.contains(colourOf(skin, SkinColour::groupTitle))) << "no title drawn";
    }
}

TEST_F(SkinLibraryTest, FontFollowsTheSkinAndComesBack) {
    ASSERT_EQ(attachSkin(kSkinWithFont), 0);
    EXPECT_EQ(fontFace(fontOf(button)), L"\u5B8B\u4F53");  // 宋体
    EXPECT_EQ(fontFace(fontOf(label)), L"\u5B8B\u4F53");
    EXPECT_EQ(fontOf(editor), ownFont) << "the grid's editor keeps the font it was sized for";

    // The owner sets another font while the skin has one: the skin's stays,
    // the owner's comes back with a skin that has none.
    HFONT other = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(other), FALSE);
    EXPECT_EQ(fontFace(fontOf(label)), L"\u5B8B\u4F53");

    // Another skin with a font: its font replaces the last one, which is deleted.
    const HFONT first = fontOf(button);
    ASSERT_EQ(attachSkin(kOtherSkinWithFont), 0);
    EXPECT_EQ(fontFace(fontOf(button)), L"\u5FAE\u8F6F\u96C5\u9ED1");  // 微软雅黑
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced skin's font is still alive";

    ASSERT_EQ(attachSkin(kDefaultSkin), 0);
    EXPECT_EQ(fontOf(button), ownFont);
    EXPECT_EQ(fontOf(label), other);
    EXPECT_EQ(fontOf(editor), ownFont);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(ownFont), FALSE);
    DeleteObject(other);
}

// High contrast switched on for a scope and off after it, as the library
// sees it, with the host told each time as Windows tells top-level windows.
class HighContrastScope {
public:
    HighContrastScope(HMODULE library, HWND host) : host_(host) {
        fake_.emplace(library, true);
        tell();
    }
    ~HighContrastScope() {
        fake_.reset();
        tell();
    }
    bool patched() const { return fake_->patched(); }

private:
    void tell() { SendMessageW(host_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0); }
    std::optional<FakeHighContrast> fake_;
    HWND host_;
};

// The user's high-contrast colours outrank the skin, switched either way
// while the windows live, and also when the skin comes during high contrast.
TEST_F(SkinLibraryTest, HighContrastPutsBackTheSystemLookWhileItLasts) {
    ASSERT_EQ(attachSkin(kSkinWithFont), 0);
    const Skin withFont = skinNumber(kSkinWithFont);
    const Skin standard = skinNumber(kDefaultSkin);
    {
        HighContrastScope highContrast(library, host);
        ASSERT_TRUE(highContrast.patched()) << "the library imports no SystemParametersInfoW";
        const Snapshot button1(button, WM_PRINTCLIENT);
        EXPECT_EQ(show(button1.at(5, 5)), show(GetSysColor(COLOR_BTNFACE))) << "switched on";
        EXPECT_EQ(fontOf(button), ownFont);
        EXPECT_EQ(fontOf(label), ownFont);
        EXPECT_NE(staticBrushColour(group, button), colourOf(withFont, SkinColour::windowFace));

        ASSERT_EQ(attachSkin(kDefaultSkin), 0) << "a skin given during high contrast is taken";
        const Snapshot button2(button, WM_PRINTCLIENT);
        EXPECT_EQ(show(button2.at(5, 5)), show(GetSysColor(COLOR_BTNFACE))) << "attached during high contrast";
    }
    const Snapshot after(button, WM_PRINTCLIENT);
    EXPECT_EQ(show(after.at(5, 5)), show(colourOf(standard, SkinColour::buttonFace))) << "switched off";
    EXPECT_EQ(staticBrushColour(group, button), colourOf(standard, SkinColour::windowFace));
}

struct ForeignCall {
    SkinAttachFunction attach;
    std::string bytes;
    int32_t result;
};

DWORD WINAPI attachFromThisThread(void* p) {
    ForeignCall& c = *static_cast<ForeignCall*>(p);
    c.result = c.attach(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), "", 0, 0, 0);
    return 0;
}

TEST_F(SkinLibraryTest, AnotherThreadIsRefused) {
    ASSERT_EQ(attachSkin(kDefaultSkin), 0);
    ForeignCall call{attachFunction, skinBytes(1), -1};
    HANDLE thread = CreateThread(nullptr, 0, attachFromThisThread, &call, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(call.result, kSkinWrongThread);
    EXPECT_EQ(staticBrushColour(host, label), colourOf(skinNumber(kDefaultSkin), SkinColour::windowFace));
}

TEST_F(SkinLibraryTest, VersionBlockNamesTheFile) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
    for (const wchar_t* key :
         {L"\\StringFileInfo\\080404b0\\OriginalFilename", L"\\StringFileInfo\\080404b0\\InternalName"}) {
        wchar_t* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&value), &length)) << key;
        EXPECT_STREQ(value, L"SkinH_EL.dll");
    }
}

}  // namespace
