#!/usr/bin/env bash
# Runs every test: the formatting check, the native build under
# AddressSanitizer and UBSan, the native programs under valgrind and
# LeakSanitizer, a short run of every fuzz target, the 64-bit Windows build's
# unit tests under wine64, the 32-bit Windows build under Wine on a virtual
# display, then the release package, and two more builds of the commit from
# fresh clones that must give the same bytes.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
JOBS=$(nproc)

# One formatting for every C++ file, as .clang-format fixes it.
echo "== formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== native build and tests (ASan, UBSan)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"
ctest --preset native -j "$JOBS"

# About two minutes once built, three from nothing: valgrind sees reads of
# uninitialised memory, which the sanitizer build does not look for.
echo "== valgrind and LeakSanitizer"
bash tools/memcheck.sh

# A short run of every fuzz target (10 seconds each) on its seed corpus:
# catches a target that no longer builds, a seed that now crashes, and the
# shallow findings. Longer runs: bash tools/fuzz.sh [SECONDS].
echo "== fuzz smoke (libFuzzer, ASan, UBSan)"
# A fixed seed: the same inputs on every run, so a finding here can be
# repeated; the longer runs of tools/fuzz.sh explore afresh.
TARVESK_FUZZ_SEED=1 bash tools/fuzz.sh 10

source tools/wine-env.sh
# The same sources for x86-64: a handle or a pointer kept in 32 bits shows
# here. Only the unit test programs; the end-to-end suites check the product.
echo "== 64-bit Windows build and unit tests (wine64)"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$JOBS"
LANG=zh_CN.UTF-8 ctest --preset win64

echo "== 32-bit Windows build and tests (Wine)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$JOBS"
LANG=zh_CN.UTF-8 ctest --preset win32

# The release as a clerk's IT department gets it (ctest above has already
# unpacked and started its zip): the script passes, Tarvesk.exe is within its
# limit, and two fresh clones of this commit build the same bytes.
echo "== release package and reproducibility"
bash tools/release.sh
bash tools/reproducible.sh
