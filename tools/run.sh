#!/usr/bin/env bash
# Builds Tarvesk.exe and starts it under Wine in build/run/, with the example
# Tarvesk.ini (copied there once; later edits to it are kept). With a display
# the window opens there and the script waits until it is closed. Without
# one, the script starts a virtual display, saves a screenshot of the window
# to build/run/screenshot.png and closes the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Tarvesk probe tarvesk-table -j "$(nproc)" >/dev/null

RUN="$ROOT/build/run"
mkdir -p "$RUN"
cp build/win32/Tarvesk.exe "$RUN/"
[ -f "$RUN/Tarvesk.ini" ] || cp examples/Tarvesk.ini "$RUN/"
echo "run directory: $RUN"

HEADLESS=0
[ -n "${DISPLAY:-}" ] || HEADLESS=1
source tools/wine-env.sh
export LANG="${TARVESK_LANG:-zh_CN.UTF-8}"
PROBE="$ROOT/build/win32/tests/probe.exe"

if [ "$HEADLESS" = 0 ]; then
  cd "$RUN" && wine Tarvesk.exe
  exit
fi

cd "$RUN"
# A virtual desktop gives the window a real frame and caption; the probe
# looks into it.
export TARVESK_DESKTOP=Tarvesk
# The pointer in a corner: resting on the window, it would show a cell's note.
xdotool mousemove 0 0
wine explorer /desktop=Tarvesk,1280x800 Tarvesk.exe >/dev/null 2>&1 &
desktop=$!
wine "$PROBE" wait $((60 * ${TARVESK_TIMEOUT_SCALE:-1})) >/dev/null
sleep 1
read -r left top width height _ < <(wine "$PROBE" geometry)
import -window root -crop "$((width + 20))x$((height + 20))+$((left - 10))+$((top - 10))" "$RUN/screenshot.png"
wine "$PROBE" key esc >/dev/null
wait "$desktop" || true
echo "screenshot: $RUN/screenshot.png"
