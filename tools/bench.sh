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
#   the notes and a refresh for files of the costliest shapes at 1, 8 and
#     63 MB against the example: time and peak memory   (native tool; window)
# and writes them, with the machine and the date, to docs/performance.md.
# Say whether the Windows figures ran under an emulator, and measure the
# machine as it is: other load on it shows in every figure alike.
#
# Where the kernel runs no 32-bit code, Wine's 32-bit half and the product's
# programs run under qemu's emulator, which the figures would measure. There
# the Windows figures come first from the 64-bit build of the same sources
# under wine64, natively, and the emulated 32-bit ones follow as a second block.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
JOBS=$(( $(nproc) < 2 ? $(nproc) : 2 ))
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$JOBS" --target bench_conversions bench_load tarvesk-table >/dev/null
EMULATED=""
grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 && EMULATED=1
WINDOWS_PRESETS=(win32)
[ -n "$EMULATED" ] && WINDOWS_PRESETS=(win64 win32)
for preset in "${WINDOWS_PRESETS[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS" --target bench_refresh bench_start minimal_window minimal_cjk_window minimal_cjk_window_lookups \
    tarvesk_without_skin Tarvesk probe >/dev/null
done

# A 50 MB Tarvesk.ini: comment lines first, then the example's sections, so
# that every lookup scans the whole file. Made for the run, never kept.
BIG=$(mktemp -d)
trap 'rm -rf "$BIG"' EXIT
{
  head -c $((655360 * 78)) /dev/zero | tr '\0' 'x' | fold -w 78 | sed 's/^/;/'
  cat examples/Tarvesk.ini
} > "$BIG/Tarvesk.ini"
# On disk before any timing: the kernel writes a new file back some seconds
# later, in the middle of whatever is measured then.
sync "$BIG/Tarvesk.ini"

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
# The pointer in a corner: resting on a window, it would show a cell's note.
xdotool mousemove 0 0 2>/dev/null || true

# The Windows figures of one build: PRESET, how Wine runs it, its label.
windows_figures() {
  local preset=$1 where=$3 build="build/$1" run="$RUN/$1"
  local -a wine=($2)
  mkdir -p "$run/tarvesk" "$run/skinned" "$run/minimal" "$run/fair" "$run/lookups"
  cp examples/Tarvesk.ini "$build/bench/tarvesk_without_skin.exe" "$run/tarvesk/"
  cp examples/Tarvesk.ini "$build/Tarvesk.exe" "$run/skinned/"
  cp "$build/bench/minimal_window.exe" "$run/minimal/"
  cp "$build/bench/minimal_cjk_window.exe" "$run/fair/"
  cp examples/Tarvesk.ini "$build/bench/minimal_cjk_window_lookups.exe" "$run/lookups/"
  echo "== refresh ($where)"
  (cd "$run/tarvesk" && "${wine[@]}" "$ROOT/$build/bench/bench_refresh.exe" Tarvesk.ini)
  echo "== load (platform reader, $where)"
  "${wine[@]}" "$build/bench/bench_refresh.exe" "$BIG/Tarvesk.ini" --lookups-only
  echo "== start ($where)"
  # The third program also makes the 26 lookups of Tarvesk's every load:
  # Tarvesk is set against it too, to show what its own work beyond them costs.
  "${wine[@]}" "$build/bench/bench_start.exe" 21 --also-against 3 \
    "minimal window, same texts and fonts=$run/fair/minimal_cjk_window.exe" \
    "minimal window, no text=$run/minimal/minimal_window.exe" \
    "minimal window after the 26 lookups=$run/lookups/minimal_cjk_window_lookups.exe" \
    "Tarvesk.exe without the skin step=$run/tarvesk/tarvesk_without_skin.exe" \
    "Tarvesk.exe, skin library written=$run/skinned/Tarvesk.exe"
}

if [ -n "$EMULATED" ]; then
  # Wine's 64-bit loader directly: through `wine` the emulated 32-bit one
  # would start first.
  windows_figures win64 "$(command -v wine64 || echo /usr/lib/wine/wine64)" \
    "native: the 64-bit build of the same sources under wine64"
  echo
  echo "The same figures from the 32-bit product, emulated:"
  windows_figures win32 wine "emulated: the 32-bit product, Wine's 32-bit half under qemu's i386 emulator"
else
  windows_figures win32 wine "Wine"
fi
# The window's figures from the first build above, as the start's come.
echo
echo "== files of the costliest shapes (tool: native, optimised; refresh: ${WINDOWS_PRESETS[0]})"
if [ -n "$EMULATED" ]; then SHAPES_WINE="$(command -v wine64 || echo /usr/lib/wine/wine64)"; else SHAPES_WINE=wine; fi
python3 tools/bench_shapes.py build/bench/tools/tarvesk-table/tarvesk-table "build/${WINDOWS_PRESETS[0]}/Tarvesk.exe" \
  "build/${WINDOWS_PRESETS[0]}/tests/probe.exe" "$SHAPES_WINE"
exec >&3
sleep 0.2  # let tee finish
NOTE=" Wine ran the Windows figures' 32-bit code natively."
[ -n "$EMULATED" ] &&
  NOTE=" On this machine the kernel runs no 32-bit code, so the Windows figures come from the 64-bit build of the same sources, run natively by wine64: they measure our code, not an emulator. The product's 32-bit figures follow as a second block, marked emulated: there Wine's 32-bit half and our programs run under qemu's i386 emulator, so they show ratios, not what a machine that runs 32-bit code would take."
{
  echo "# Performance"
  echo
  echo "Written by \`bash tools/bench.sh\` on $(date -u +%F). Every figure was taken in the same run and is set against a baseline measured in that run. Medians of 15 rounds unless a line says otherwise; the starts are medians of 21 rounds, in which each program starts once, on a settled machine. The ratio of a load or a start is the median of the rounds' own ratios, each against the baseline measured in the same round, so that other load on the machine, which drifts over a run, cancels. The minimal window after the 26 lookups is the fair baseline that also makes, before it shows, the 26 lookups of Tarvesk's every load, one per configuration value, through the same reader: Tarvesk's second ratio is against it, and shows what Tarvesk's own work costs beyond them. A refresh's slowest is split into its lookups and its writes, so that it shows which of them was slow.$NOTE"
  echo
  echo '```'
  # The files live in throw-away folders whose names say nothing.
  sed -E 's#(Z:)?[/\\]tmp[/\\][^ ,]*[/\\]Tarvesk\.ini#(a temporary copy of Tarvesk.ini)#' "$RESULTS"
  echo '```'
} > docs/performance.md
rm -f "$RESULTS"
echo "written: docs/performance.md"
