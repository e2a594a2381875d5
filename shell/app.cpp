#include "shell/app.h"

#include <algorithm>
#include <new>
#include <vector>

#include "calc/calc.h"
#include "numtext/extended.h"
#include "platform/platform.h"
#include "shell/gbk.h"
#include "shell/grid_sink.h"
#include "shell/main_window.h"
#include "shell/skin.h"

namespace {

struct ProcessState {
    std::string runDirectory;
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

// Memory runs out inside a handler: a C++ exception must not unwind through
// the window system's frames, so it ends here, as a fatal error.
template <typename Handler>
void guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        fatalError(kOutOfMemoryMessage);
    }
}

}  // namespace

std::string runDirectoryFromModulePath(const std::string& modulePath) {
    size_t cut = std::string::npos;
    for (size_t i = 0; i < modulePath.size(); ++i) {
        if (modulePath[i] == '\\') {
            cut = i;
        } else if (IsDBCSLeadByte(static_cast<BYTE>(modulePath[i])) && i + 1 < modulePath.size()) {
            ++i;  // the trail byte may be 0x5C and is no separator
        }
    }
    return cut == std::string::npos ? std::string() : modulePath.substr(0, cut);
}

std::string getRunDirectory() { return process().runDirectory; }

void registerExitRoutine(ExitRoutine routine) {
    auto& routines = process().exitRoutines;
    if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

void runExitRoutines() {
    auto& routines = process().exitRoutines;
    for (ExitRoutine routine : routines) routine();
    routines.clear();
}

void fatalError(const char* message) {
    MessageBoxW(nullptr, widenGbk(message).c_str(), L"Tarvesk", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    process().exitRoutines.clear();
    unloadExternalFunctions();
    ExitProcess(static_cast<UINT>(-1));
}

namespace {

ConfigSource configSource() {
    return {getRunDirectory() + "\\Tarvesk.ini", readProfileWin32};
}

// ---- The handlers that the main window calls -----------------------------------

void onMainWindowCreated(HWND grid) {
    guarded([grid] {
#ifndef TARVESK_WITHOUT_SKIN_STEP  // only for the start-up benchmark's baseline
        const std::string failure = applySkin(getRunDirectory(), kDefaultSkin);
        if (!failure.empty()) fatalError(failure.c_str());
#endif
        GridWindowSink sink(grid);
        loadContributionConfig(process().config, configSource());
        setSpacerColumnWidths(sink);
        fillContributionGrid(sink, process().config);
    });
}

void onRefreshClicked(HWND grid) {
    guarded([grid] {
        GridWindowSink sink(grid);
        loadContributionConfig(process().config, configSource());
        fillContributionGrid(sink, process().config);
    });
}

// The quit rule: once the message loop runs, the end of the main window ends it.
void onMainWindowDestroyed() {
    if (process().loopRunning) PostQuitMessage(0);
}

constexpr MainWindowHandlers kHandlers{onMainWindowCreated, onRefreshClicked, onMainWindowDestroyed};

}  // namespace

int runTarvesk(HINSTANCE instance) {
    ProcessState& state = process();
    char modulePath[260] = {};
    const DWORD n = GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
    state.runDirectory =
        runDirectoryFromModulePath(std::string(modulePath, n < sizeof modulePath ? n : sizeof modulePath - 1));
    SetCurrentDirectoryA(state.runDirectory.c_str());  // the result does not matter
    state.guiThread = GetCurrentThreadId();
    ext::resetFloatingPointUnit();
    registerExitRoutine(releaseConfigTextsRoutine);

    const HWND mainWindow = loadMainWindow(instance, kHandlers);
    if (!mainWindow) fatalError("Tarvesk: the main window cannot be created.");

    state.loopRunning = true;
    MSG msg = {};
    msg.wParam = 0;
    if (IsWindow(mainWindow)) {
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (routeMainWindowKey(mainWindow, msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    runExitRoutines();
    unloadExternalFunctions();
    return static_cast<int>(msg.wParam);
}
