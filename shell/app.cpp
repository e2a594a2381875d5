#include "shell/app.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <vector>

#include "calc/calc.h"
#include "numtext/extended.h"
#include "platform/platform.h"
#include "platform/win32_paths.h"
#include "shell/gbk.h"
#include "shell/grid_sink.h"
#include "shell/main_window.h"
#include "shell/message_guard.h"
#include "shell/skin.h"
#include "shell/texts.h"

namespace {

struct ProcessState {
    std::wstring runDirectory;
    // The thread that ran the start. The window, both handlers, the exit
    // routines and the shutdown all run on it, and only on it: the program
    // starts no other thread, so nothing here needs a lock.
    DWORD guiThread = 0;
    std::vector<ExitRoutine> exitRoutines;
    bool loopRunning = false;
    ContributionConfig config;
};

ProcessState& process() {
    static ProcessState state;
    return state;
}

void releaseConfigTextsRoutine() { releaseConfigTexts(process().config); }

// A C++ exception must not unwind through the window system's frames: one
// that leaves a handler (memory ran out, or anything else of the standard
// library's) ends here, as a fatal error with its box, never in
// std::terminate.
template <typename Handler>
void guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        fatalError(kOutOfMemoryMessage);
    } catch (const std::exception&) {
        fatalError(shell_texts::kUnexpectedErrorMessage);
    }
}

}  // namespace

std::wstring runDirectoryFromModulePath(const std::wstring& modulePath) {
    const size_t cut = modulePath.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring() : modulePath.substr(0, cut);
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        // A full buffer is a cut-off path (Windows XP does not even end it
        // with a NUL): cutting at its last "\\" would name a parent folder.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

void registerExitRoutine(ExitRoutine routine) {
    auto& routines = process().exitRoutines;
    if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

void runExitRoutines() {
    auto& routines = process().exitRoutines;
    for (ExitRoutine routine : routines) routine();
    routines.clear();
}

void fatalError(const char* message) { fatalError(widenGbk(message)); }

void fatalError(const std::wstring& message) {
    MessageBoxW(nullptr, message.c_str(), L"Tarvesk", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    process().exitRoutines.clear();
    unloadExternalFunctions();
    ExitProcess(static_cast<UINT>(-1));
}

namespace {

std::string configPath() { return toUtf8(process().runDirectory + L"\\Tarvesk.ini"); }

// Worked out anew for each load: whether the file has a short name can change
// while the program runs.
ConfigSource configSource() { return profileSource(configPath()); }

// A load and the table from it, with each cell's note and mark from one scan
// of the whole file. The scan comes first: its one read stops at the size
// limit, and a file over it (one that grew while it was read) is looked up
// no further, so that no load reads more than the limit once; a device or a
// FIFO the scan never opens. The grid's spacer widths
// go between the load and the fill at the first one.
void loadAndFill(GridSink& sink, bool first) {
    const ProfileScan scan = scanProfileFile(configPath().c_str(), analysisKeeps);
    if (scan.tooLarge) {
        process().config = ContributionConfig{};  // as the analysis says: every base empty, every rate 0
    } else {
        const ProfileTextScope once;  // a file in UTF-8 decoded once for the 26 lookups
        loadContributionConfig(process().config, configSource());
    }
    if (first) setSpacerColumnWidths(sink);
    fillContributionGrid(sink, process().config, analyseConfig(scan));
}

// The grid draws what a fill changed once, when the fill is done, not at
// each of its 64 writes.
class RedrawOnce {
public:
    explicit RedrawOnce(HWND grid) : grid_(grid) { SendMessageW(grid_, WM_SETREDRAW, FALSE, 0); }
    ~RedrawOnce() { SendMessageW(grid_, WM_SETREDRAW, TRUE, 0); }
    RedrawOnce(const RedrawOnce&) = delete;
    RedrawOnce& operator=(const RedrawOnce&) = delete;

private:
    HWND grid_;
};

// ---- The handlers that the main window calls -----------------------------------

void onMainWindowCreated(HWND grid) {
    guarded([grid] {
#ifndef TARVESK_WITHOUT_SKIN_STEP  // only for the start-up benchmark's baseline
        const std::wstring failure = applySkin(process().runDirectory, kDefaultSkin);
        if (!failure.empty()) fatalError(failure);
#endif
        setGridHeadings(grid);
        GridWindowSink sink(grid);
        const RedrawOnce once(grid);
        loadAndFill(sink, true);
    });
}

void onRefreshClicked(HWND grid) {
    guarded([grid] {
        GridWindowSink sink(grid);
        const RedrawOnce once(grid);
        loadAndFill(sink, false);
    });
}

// The quit rule: once the message loop runs, the end of the main window ends it.
void onMainWindowDestroyed() {
    if (process().loopRunning) PostQuitMessage(0);
}

// Figures as wide as the usual ones: a base written with cents, the widest
// amount of the example file.
constexpr const char* kTypicalFigures[] = {"11761.50", "4375.28"};

// What the grid must show whole at any scale: the texts that every table has
// (its headings, the tier numbers, a zero) and typical figures. A value from
// the file is not among them: one longer than its column is clipped.
std::vector<std::string> gridTexts() {
    std::vector<std::string> texts(std::begin(kTypicalFigures), std::end(kTypicalFigures));
    for (const auto& row : buildContributionTable(ContributionConfig{}).cells) {
        for (const auto& cell : row) {
            if (cell && !cell->empty()) texts.push_back(*cell);
        }
    }
    // Each text once: the headings repeat ("基数" five times), and each is
    // measured at every layout.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

constexpr MainWindowHandlers kHandlers{onMainWindowCreated, onRefreshClicked, onMainWindowDestroyed, gridTexts};

}  // namespace

int runTarvesk(HINSTANCE instance) {
    ProcessState& state = process();
    state.runDirectory = runDirectoryFromModulePath(modulePath());
    // The result does not matter. A current directory cannot be MAX_PATH
    // characters long; the folder's short form can stand in for it.
    if (!SetCurrentDirectoryW(state.runDirectory.c_str())) SetCurrentDirectoryW(shortPath(state.runDirectory).c_str());
    state.guiThread = GetCurrentThreadId();
    ext::resetFloatingPointUnit();
    registerExitRoutine(releaseConfigTextsRoutine);
    // Before any window exists: from then on another program can post to it.
    installMessageGuard();

    const HWND mainWindow = loadMainWindow(instance, kHandlers);
    if (!mainWindow) fatalError("Tarvesk: the main window cannot be created.");

    state.loopRunning = true;
    MSG msg = {};
    msg.wParam = 0;
    if (IsWindow(mainWindow)) {
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (isRefusedPost(msg)) continue;  // posted by anyone: see shell/message_guard.h
            if (routeMainWindowKey(mainWindow, msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    runExitRoutines();
    unloadExternalFunctions();
    return static_cast<int>(msg.wParam);
}
