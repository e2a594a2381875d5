// A refresh in the real window, against its floor: the 26 platform lookups.
//
//   bench_refresh.exe [FILE]     (default: Tarvesk.ini in the current folder)
//   bench_refresh.exe FILE --lookups-only
//
// The second form times the 26 lookups alone, for a large file: the first
// time, and the median of 5 more.
//
// Shows a window with the grid, then takes
//   - the median over 15 rounds of 26 GetPrivateProfileStringA lookups of the
//     configuration's keys: the floor;
//   - 1,000 whole refreshes, each timed alone: the same 26 lookups, the 64
//     writes into the grid and their repaints (each write repaints its cell
//     at once); their median and the slowest of them, and the same of each
//     half, so that a slow refresh shows whether the platform's lookups or
//     our writes made it slow;
//   - the median over 15 rounds of a refresh while the window is hidden,
//     when a write draws nothing: what the refresh costs apart from painting;
// and prints each against its baseline and one 60 Hz frame. Run it under
// Wine on the display that the program would use.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/clock_win32.h"
#include "bench/median.h"

#include "calc/calc.h"
#include "numtext/extended.h"
#include "platform/platform.h"
#include "shell/grid_sink.h"

namespace {

constexpr int kRounds = 15;
constexpr int kIterations = 40;
constexpr int kSingleRefreshes = 1000;

// ms per iteration, median of the rounds
template <typename F>
double measure(F&& work) {
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const double start = nowMs();
        for (int i = 0; i < kIterations; ++i) work();
        rounds.push_back((nowMs() - start) / kIterations);
    }
    return median(rounds);
}

DWORD fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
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
    if (argc > 2 && std::string(argv[2]) == "--lookups-only") {
        volatile size_t bytes = 0;
        std::vector<double> times;
        for (int i = 0; i < 6; ++i) {
            const double t0 = nowMs();
            for (const ConfigKey& key : configKeys())
                bytes = bytes + readProfileWin32(key.section, key.key, path.c_str()).size();
            times.push_back(nowMs() - t0);
        }
        const double first = times.front();
        times.erase(times.begin());
        std::printf("file: %s, %lu bytes\n", path.c_str(), static_cast<unsigned long>(fileSize(path)));
        std::printf("26 platform lookups, the first time %10.1f ms\n", first);
        std::printf("26 platform lookups, again          %10.1f ms  (median of 5)\n", median(times));
        return 0;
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
    const double lookups = measure([&] {
        for (const ConfigKey& key : configKeys())
            bytes = bytes + readProfileWin32(key.section, key.key, path.c_str()).size();
    });
    // Each refresh alone, as a click of the button runs it; the messages that
    // a click would leave are handled between two of them.
    std::vector<double> singles, loads, fills;
    for (int i = 0; i < kSingleRefreshes; ++i) {
        const double t0 = nowMs();
        loadContributionConfig(config, source);
        const double t1 = nowMs();
        fillContributionGrid(sink, config);
        const double t2 = nowMs();
        singles.push_back(t2 - t0);
        loads.push_back(t1 - t0);
        fills.push_back(t2 - t1);
        pumpMessages();
    }
    const double refresh = median(singles);
    const double slowest = *std::max_element(singles.begin(), singles.end());

    ShowWindow(frame, SW_HIDE);
    pumpMessages();
    const double hidden = measure([&] {
        loadContributionConfig(config, source);
        fillContributionGrid(sink, config);
    });

    std::printf("file: %s\n", path.c_str());
    std::printf("26 platform lookups        %8.3f ms  (median of %d rounds of %d)\n", lookups, kRounds, kIterations);
    std::printf("refresh: lookups + 64 writes and repaints %8.3f ms  (median of %d refreshes)\n", refresh,
                kSingleRefreshes);
    std::printf("ratio refresh / lookups    %8.2f   (target <= 2)\n", refresh / lookups);
    std::printf("slowest of %d refreshes %8.3f ms\n", kSingleRefreshes, slowest);
    std::printf("ratio slowest / median     %8.2f   (target <= 3)\n", slowest / refresh);
    for (const auto& [label, times] :
         {std::pair{"  its 26 lookups:  ", &loads}, std::pair{"  its 64 writes:   ", &fills}}) {
        const double m = median(*times), most = *std::max_element(times->begin(), times->end());
        std::printf("%s median %6.3f ms, slowest %7.3f ms (%.2f x their median)\n", label, m, most, most / m);
    }
    std::printf("refresh, window hidden     %8.3f ms  (median of %d rounds of %d: no painting)\n", hidden, kRounds,
                kIterations);
    std::printf("painting's share           %8.3f ms  (%.0f %% of the refresh)\n", refresh - hidden,
                100.0 * (refresh - hidden) / refresh);
    std::printf("one 60 Hz frame              16.667 ms\n");
    DestroyWindow(frame);
    return 0;
}
