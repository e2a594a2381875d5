// Start-up: the time from CreateProcess to the first visible top-level window
// of the new process, for Tarvesk.exe against a minimal Win32 program that
// shows a window of the same size. The two are started in turn, so both see
// the same machine.
//
//   bench_start.exe TARVESK.EXE MINIMAL.EXE [ROUNDS]     (default 15 rounds)
//
// Each program runs in its own folder (Tarvesk.exe reads Tarvesk.ini there)
// and is closed with WM_CLOSE once its window is seen.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/clock_win32.h"

namespace {

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findVisibleWindow(HWND hwnd, LPARAM lParam) {
    Search& search = *reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search.processId && IsWindowVisible(hwnd) && !GetParent(hwnd)) {
        search.found = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring folderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? L"." : path.substr(0, cut);
}

// Milliseconds until the window shows, or a negative number on failure.
double timeToVisibleWindow(const std::wstring& exe) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring commandLine = L"\"" + exe + L"\"";
    const double start = nowMs();
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folderOf(exe).c_str(), &si,
                        &pi)) {
        return -1;
    }
    Search search = {pi.dwProcessId, nullptr};
    double elapsed = -1;
    while (nowMs() - start < 30000) {
        EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            elapsed = nowMs() - start;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        Sleep(1);
    }
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return elapsed;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_start TARVESK.EXE MINIMAL.EXE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 15;
    std::vector<double> program, minimal;
    timeToVisibleWindow(argv[1]);  // warm the file cache for both
    timeToVisibleWindow(argv[2]);
    for (int r = 0; r < rounds; ++r) {
        const double a = timeToVisibleWindow(argv[1]);
        const double b = timeToVisibleWindow(argv[2]);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "bench_start: a program did not show its window\n");
            return 1;
        }
        program.push_back(a);
        minimal.push_back(b);
    }
    const double p = median(program), m = median(minimal);
    std::printf("start to visible window, median of %d runs each\n", rounds);
    std::printf("Tarvesk.exe           %8.1f ms\n", p);
    std::printf("minimal window        %8.1f ms\n", m);
    std::printf("ratio                 %8.2f   (target <= 1.1)\n", p / m);
    return 0;
}
