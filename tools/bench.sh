#!/usr/bin/env bash
# Prints every performance figure side by side, each a ratio against a
# baseline measured in the same run:
#   conversions against strtod, from_chars and snprintf     (native, optimised)
#   a load and table build against 26 reads of the file      (native, optimised)
#     for the example file and for a 50 MB one made for the run
#   a refresh against the 26 platform lookups, its median     (Windows, Wine)
#     and the slowest of 1,000, and the same lookups in the 50 MB file
#   the start to a visible window against a minimal program  (Windows, Wine)
#     that shows the same Chinese texts in the same fonts, and a bare one
# and writes them, with the machine and the date, to docs/performance.md.
# Say whether the Windows figures ran under an emulator, and measure the
# machine as it is: other load on it shows in every figure alike.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
JOBS=$(( $(nproc) < 2 ? $(nproc) : 2 ))
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$JOBS" --target bench_conversions bench_load >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$JOBS" --target bench_refresh bench_start minimal_window minimal_cjk_window \
  tarvesk_without_skin Tarvesk >/dev/null

EMULATED=""
grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 && EMULATED=1

# A 50 MB Tarvesk.ini: comment lines first, then the example's sections, so
# that every lookup scans the whole file. Made for the run, never kept.
BIG=$(mktemp -d)
trap 'rm -rf "$BIG"' EXIT
{
  head -c $((655360 * 78)) /dev/zero | tr '\0' 'x' | fold -w 78 | sed 's/^/;/'
  cat examples/Tarvesk.ini
} > "$BIG/Tarvesk.ini"

RESULTS=$(mktemp)
exec 3>&1 > >(tee "$RESULTS" >&3)
echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(date -u +%F)"
echo "== conversions"
build/bench/bench/bench_conversions
echo "== load (native reader)"
build/bench/bench/bench_load examples/Tarvesk.ini
build/bench/bench/bench_load "$BIG/Tarvesk.ini"

source tools/wine-env.sh
export LANG=zh_CN.UTF-8
RUN=$(mktemp -d)
trap 'rm -rf "$RUN" "$BIG"; wineserver -k >/dev/null 2>&1 || true; kill ${TARVESK_XVFB_PID:-} 2>/dev/null || true' EXIT
mkdir "$RUN/tarvesk" "$RUN/skinned" "$RUN/minimal" "$RUN/fair"
cp examples/Tarvesk.ini build/win32/bench/tarvesk_without_skin.exe "$RUN/tarvesk/"
cp examples/Tarvesk.ini build/win32/Tarvesk.exe "$RUN/skinned/"
cp build/win32/bench/minimal_window.exe "$RUN/minimal/"
cp build/win32/bench/minimal_cjk_window.exe "$RUN/fair/"
WHERE="Wine"
[ -n "$EMULATED" ] && WHERE="Wine, 32-bit code under qemu's i386 emulator"
echo "== refresh ($WHERE)"
(cd "$RUN/tarvesk" && wine "$ROOT/build/win32/bench/bench_refresh.exe" Tarvesk.ini)
echo "== load (platform reader, $WHERE)"
wine build/win32/bench/bench_refresh.exe "$BIG/Tarvesk.ini" --lookups-only
echo "== start ($WHERE)"
wine build/win32/bench/bench_start.exe 15 \
  "minimal window, same texts and fonts=$RUN/fair/minimal_cjk_window.exe" \
  "minimal window, no text=$RUN/minimal/minimal_window.exe" \
  "Tarvesk.exe without the skin step=$RUN/tarvesk/tarvesk_without_skin.exe" \
  "Tarvesk.exe, skin library written=$RUN/skinned/Tarvesk.exe"
exec >&3
sleep 0.2  # let tee finish
NOTE=" Wine ran the Windows figures' 32-bit code natively."
[ -n "$EMULATED" ] &&
  NOTE=" On this machine the kernel runs no 32-bit code, so the Windows figures come from Wine's 32-bit half and our programs running under qemu's i386 emulator: they show ratios, not what a machine that runs 32-bit code would take."
{
  echo "# Performance"
  echo
  echo "Written by \`bash tools/bench.sh\` on $(date -u +%F). Every figure was taken in the same run and is set against a baseline measured in that run. Medians of 15 rounds unless a line says otherwise.$NOTE"
  echo
  echo '```'
  # The files live in throw-away folders whose names say nothing.
  sed -E 's#(Z:)?[/\\]tmp[/\\][^ ,]*[/\\]Tarvesk\.ini#(a temporary copy of Tarvesk.ini)#' "$RESULTS"
  echo '```'
} > docs/performance.md
rm -f "$RESULTS"
echo "written: docs/performance.md"
