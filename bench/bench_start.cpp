// Start-up: the time from CreateProcess to the first visible top-level window
// of the new process, for each program against the first one, the baseline.
// The programs are started in turn in every round, so all see the same
// machine, each round beginning with the next one, and each start after the
// last one's process has ended and the machine has settled. A program's ratio
// is the median of its rounds' ratios, each against the baseline's start of
// the same round: a shared machine's load drifts over a run, and a ratio
// within a round is what that drift leaves alone.
//
//   bench_start.exe ROUNDS [--also-against K] "LABEL=PROGRAM.EXE" ...
//
// The first program is the baseline. With --also-against K, each program
// after the K-th (counting from 1) is also set against the K-th, its ratio
// again the median of the rounds' ratios.
//
// Each program runs in its own folder (Tarvesk.exe reads Tarvesk.ini there)
// and is closed with WM_CLOSE once its window is seen. One start of each
// before the rounds warms the file cache, and writes SkinH_EL.dll beside a
// Tarvesk.exe that has none, as every start after the first finds it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/clock_win32.h"
#include "bench/median.h"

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

constexpr DWORD kSettleMs = 300;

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
    // The window system and the server still tidy up after a process that
    // has ended; the next start must not pay for that.
    Sleep(kSettleMs);
    return elapsed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int first = 2;
    size_t against = 0;  // 0: only the baseline
    if (argc > 3 && std::wstring(argv[2]) == L"--also-against") {
        against = static_cast<size_t>(std::max(0, _wtoi(argv[3]) - 1));
        first = 4;
    }
    if (argc - first < 1) {
        std::fprintf(stderr,
                     "usage: bench_start ROUNDS [--also-against K] \"LABEL=BASELINE.EXE\" \"LABEL=PROGRAM.EXE\" ...\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    std::vector<std::wstring> labels, programs;
    for (int i = first; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const size_t cut = arg.find(L'=');
        labels.push_back(cut == std::wstring::npos ? arg : arg.substr(0, cut));
        programs.push_back(cut == std::wstring::npos ? arg : arg.substr(cut + 1));
    }
    for (const std::wstring& program : programs) timeToVisibleWindow(program);
    std::vector<std::vector<double>> times(programs.size());
    for (int r = 0; r < rounds; ++r) {
        // Each round starts with the next program, so that none always
        // follows the same one.
        for (size_t i = 0; i < programs.size(); ++i) {
            const size_t p = (i + static_cast<size_t>(r)) % programs.size();
            const double t = timeToVisibleWindow(programs[p]);
            if (t < 0) {
                std::fprintf(stderr, "bench_start: %ls did not show its window\n", programs[p].c_str());
                return 1;
            }
            times[p].push_back(t);
        }
    }
    std::printf("start to visible window, median of %d runs each; ratio: median of the %d rounds' ratios\n", rounds,
                rounds);
    for (size_t p = 0; p < programs.size(); ++p) {
        const double m = median(times[p]);
        if (p == 0) {
            std::printf("%-44ls %8.1f ms   (baseline)\n", labels[p].c_str(), m);
            continue;
        }
        std::printf("%-44ls %8.1f ms   %5.2f x the baseline", labels[p].c_str(), m, medianRatio(times[p], times[0]));
        if (against > 0 && p > against)
            std::printf("   %5.2f x the %ls", medianRatio(times[p], times[against]), labels[against].c_str());
        std::printf("\n");
    }
    return 0;
}
