// A whole load and table build from a typical Tarvesk.ini, against the floor:
// reading the same file 26 times, since every lookup reads the file anew; and
// against the same reads finding every line end, the least that a reader does
// that looks at every line (ours passes over the lines before the section
// that it looks for).
//
//   bench_load [FILE]     (default: examples/Tarvesk.ini)
//
// Prints the median time of each over 15 rounds, and each ratio as the
// median of the rounds' own ratios: a round times all three in turn, so that
// a machine whose speed drifts over the run (other load, the disk writing
// back) sways both sides of a ratio alike. A round repeats the work over
// about 1.5 MB of reads (2,000 times for the example file, once for a file of
// many megabytes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/median.h"
#include "calc/calc.h"
#include "numtext/extended.h"
#include "platform/platform.h"

namespace {

constexpr int kRounds = 15;
constexpr size_t kBytesPerRound = 2000 * 785;

template <typename F>
double nanosecondsEach(int iterations, F&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) work();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / iterations;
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

// A read that also finds every line end: the least that a reader does that
// looks at every line.
size_t readWholeFileFindingLines(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    char buffer[65536];
    size_t lines = 0, n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        for (const char* p = buffer; (p = static_cast<const char*>(std::memchr(p, '\n', buffer + n - p))); ++p) ++lines;
    }
    std::fclose(f);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    ext::resetFloatingPointUnit();
    const char* path = argc > 1 ? argv[1] : "examples/Tarvesk.ini";
    const size_t size = readWholeFile(path);
    if (size == 0) {
        std::fprintf(stderr, "bench_load: cannot read '%s'\n", path);
        return 1;
    }
    const int iterations = static_cast<int>(std::max<size_t>(1, kBytesPerRound / size));
    const ConfigSource source{path, readProfileNative};

    volatile size_t sink = 0;
    std::vector<double> floor, lineEnds, load;
    for (int r = 0; r < kRounds; ++r) {
        floor.push_back(nanosecondsEach(iterations, [&] {
            for (int i = 0; i < 26; ++i) sink = sink + readWholeFile(path);
        }));
        lineEnds.push_back(nanosecondsEach(iterations, [&] {
            for (int i = 0; i < 26; ++i) sink = sink + readWholeFileFindingLines(path);
        }));
        load.push_back(nanosecondsEach(iterations, [&] {
            ContributionConfig config;
            loadContributionConfig(config, source);
            sink = sink + buildContributionTable(config).cells[3][22]->size();
        }));
    }

    std::printf("file: %s, %zu bytes\n", path, size);
    std::printf("26 reads of the file      %12.0f ns  (median of %d rounds of %d)\n", median(floor), kRounds,
                iterations);
    std::printf("load + table build        %12.0f ns\n", median(load));
    std::printf("ratio load / 26 reads     %12.2f   (target <= 1.25)\n", medianRatio(load, floor));
    std::printf("26 reads finding each line end %7.0f ns  (%.2f x the reads: a reader that looks at every line)\n",
                median(lineEnds), medianRatio(lineEnds, floor));
    std::printf("ratio load / those reads  %12.2f\n", medianRatio(load, lineEnds));
    return 0;
}
