// A refresh in the real window, against its floor: the 26 platform lookups.
//
//   bench_refresh.exe [FILE]     (default: Tarvesk.ini in the current folder)
//
// Shows a window with the grid, then takes the median over 15 rounds of
//   - 26 GetPrivateProfileStringA lookups of the configuration's keys, and
//   - a whole refresh: the same 26 lookups, the 64 writes into the grid and
//     their repaints (each write repaints its cell at once),
// and prints both, their ratio, and the slowest refresh against one 60 Hz
// frame. Run it under Wine on the display that the program would use.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/clock_win32.h"

#include "calc/calc.h"
#include "numtext/extended.h"
#include "platform/platform.h"
#include "shell/grid_sink.h"

namespace {

constexpr int kRounds = 15;
constexpr int kIterations = 40;

struct Timing {
    double median;  // ms per iteration, median of the rounds
    double slowest; // ms, the slowest single iteration seen
};

template <typename F>
Timing measure(F&& work) {
    std::vector<double> rounds;
    double slowest = 0;
    for (int r = 0; r < kRounds; ++r) {
        const double start = nowMs();
        for (int i = 0; i < kIterations; ++i) {
            const double t0 = nowMs();
            work();
            slowest = std::max(slowest, nowMs() - t0);
        }
        rounds.push_back((nowMs() - start) / kIterations);
    }
    std::nth_element(rounds.begin(), rounds.begin() + kRounds / 2, rounds.end());
    return {rounds[kRounds / 2], slowest};
}

void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

int main(int argc, char** argv) {
    ext::resetFloatingPointUnit();
    const std::string path = absolutePath(argc > 1 ? argv[1] : "Tarvesk.ini");
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "bench_refresh: cannot find '%s'\n", path.c_str());
        return 1;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerGridClass(instance);
    const HWND frame = CreateWindowExW(0, L"STATIC", L"bench_refresh", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1165,
                                       236, nullptr, nullptr, instance, nullptr);
    const HWND grid = CreateWindowExW(0, kGridClassName, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 1133, 125,
                                      frame, nullptr, instance, nullptr);
    if (!frame || !grid) {
        std::fprintf(stderr, "bench_refresh: cannot create the window\n");
        return 1;
    }
    UpdateWindow(frame);
    pumpMessages();

    const ConfigSource source{path, readProfileWin32};
    ContributionConfig config;
    GridWindowSink sink(grid);
    loadContributionConfig(config, source);
    setSpacerColumnWidths(sink);
    fillContributionGrid(sink, config);
    pumpMessages();

    volatile size_t bytes = 0;
    const Timing lookups = measure([&] {
        for (const ConfigKey& key : configKeys()) bytes = bytes + readProfileWin32(key.section, key.key, path.c_str()).size();
    });
    const Timing refresh = measure([&] {
        loadContributionConfig(config, source);
        fillContributionGrid(sink, config);
    });

    std::printf("file: %s\n", path.c_str());
    std::printf("26 platform lookups        %8.3f ms  (median of %d rounds of %d)\n", lookups.median, kRounds,
                kIterations);
    std::printf("refresh: lookups + 64 writes and repaints %8.3f ms\n", refresh.median);
    std::printf("ratio refresh / lookups    %8.2f\n", refresh.median / lookups.median);
    std::printf("slowest refresh            %8.3f ms  (one 60 Hz frame: 16.7 ms)\n", refresh.slowest);
    DestroyWindow(frame);
    return 0;
}
