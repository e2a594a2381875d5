// A whole load and table build from a typical Tarvesk.ini, against the floor:
// reading the same file 26 times, since every lookup reads the file anew.
//
//   bench_load [FILE]     (default: examples/Tarvesk.ini)
//
// Prints the median time of each over 15 rounds and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "numtext/extended.h"
#include "platform/platform.h"

namespace {

constexpr int kRounds = 15;
constexpr int kIterations = 2000;

template <typename F>
double medianNanoseconds(F&& work) {
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kIterations; ++i) work();
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        rounds.push_back(elapsed.count() / kIterations);
    }
    std::nth_element(rounds.begin(), rounds.begin() + kRounds / 2, rounds.end());
    return rounds[kRounds / 2];
}

size_t readWholeFile(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    char buffer[65536];
    size_t total = 0, n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) total += n;
    std::fclose(f);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    ext::resetFloatingPointUnit();
    const char* path = argc > 1 ? argv[1] : "examples/Tarvesk.ini";
    if (readWholeFile(path) == 0) {
        std::fprintf(stderr, "bench_load: cannot read '%s'\n", path);
        return 1;
    }
    const ConfigSource source{path, readProfileNative};

    volatile size_t sink = 0;
    const double floor = medianNanoseconds([&] {
        for (int i = 0; i < 26; ++i) sink = sink + readWholeFile(path);
    });
    const double load = medianNanoseconds([&] {
        ContributionConfig config;
        loadContributionConfig(config, source);
        sink = sink + buildContributionTable(config).cells[3][22]->size();
    });

    std::printf("file: %s\n", path);
    std::printf("26 reads of the file      %10.0f ns  (median of %d rounds)\n", floor, kRounds);
    std::printf("load + table build        %10.0f ns\n", load);
    std::printf("ratio load / 26 reads     %10.2f   (target <= 1.5)\n", load / floor);
    return 0;
}
