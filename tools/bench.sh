#!/usr/bin/env bash
# Prints every performance figure side by side, each a ratio against a
# baseline measured in the same run:
#   conversions against strtod, from_chars and snprintf     (native, optimised)
#   a load and table build against 26 reads of the file      (native, optimised)
#   a refresh against the 26 platform lookups                (Windows, Wine)
#   the start to a visible window against a minimal program  (Windows, Wine)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
JOBS=$(nproc)
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$JOBS" >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$JOBS" --target bench_refresh bench_start minimal_window tarvesk_without_skin >/dev/null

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
