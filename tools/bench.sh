#!/usr/bin/env bash
# Prints every performance figure side by side, each a ratio against a
# baseline measured in the same run:
#   conversions against strtod, from_chars and snprintf     (native, optimised)
#   a load and table build against 26 reads of the file      (native, optimised)
#   a refresh against the 26 platform lookups                (Windows, Wine)
#   the start to a visible window against a minimal program  (Windows, Wine)
# and writes them, with the machine and the date, to docs/performance.md.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
JOBS=$(nproc)
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$JOBS" >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$JOBS" --target bench_refresh bench_start minimal_window tarvesk_without_skin >/dev/null

RESULTS=$(mktemp)
exec 3>&1 > >(tee "$RESULTS" >&3)
echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(date -u +%F)"
echo "== conversions"
build/bench/bench/bench_conversions
echo "== load"
build/bench/bench/bench_load examples/Tarvesk.ini

source tools/wine-env.sh
export LANG=zh_CN.UTF-8
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"; wineserver -k >/dev/null 2>&1 || true; kill ${TARVESK_XVFB_PID:-} 2>/dev/null || true' EXIT
mkdir "$RUN/tarvesk" "$RUN/minimal"
cp examples/Tarvesk.ini build/win32/bench/tarvesk_without_skin.exe "$RUN/tarvesk/"
cp build/win32/bench/minimal_window.exe "$RUN/minimal/"
echo "== refresh (Wine)"
(cd "$RUN/tarvesk" && wine "$ROOT/build/win32/bench/bench_refresh.exe" Tarvesk.ini)
echo "== start (Wine; Tarvesk without the skin step)"
wine build/win32/bench/bench_start.exe "$RUN/tarvesk/tarvesk_without_skin.exe" "$RUN/minimal/minimal_window.exe" 15
exec >&3
sleep 0.2  # let tee finish
EMULATED=""
grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 &&
  EMULATED=" On this machine the kernel runs no 32-bit code, so the Windows figures come from Wine's 32-bit half and our programs running under qemu's i386 emulator: they show ratios, not what a machine that runs 32-bit code would take."
{
  echo "# Performance"
  echo
  echo "Written by \`bash tools/bench.sh\` on $(date -u +%F). Every figure was taken in the same run and is set against a baseline measured in that run. Medians of 15 rounds.$EMULATED"
  echo
  echo '```'
  cat "$RESULTS"
  echo '```'
} > docs/performance.md
rm -f "$RESULTS"
echo "written: docs/performance.md"
