#!/usr/bin/env bash
# Photographs the real Tarvesk.exe under each of its 33 skins, in a Wine
# virtual desktop, and puts the photographs together in docs/skins.png.
#
# The program itself always applies skin 11. For the sheet, a recording
# stand-in takes the place of SkinH_EL.dll in the run directory and hands the
# real library skin N instead (TARVESK_RELAY_SKINS=N).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Tarvesk probe skin_spy SkinH_EL skins >/dev/null
unset DISPLAY  # the shots need the same virtual screen every time
source tools/wine-env.sh
export LANG=zh_CN.UTF-8
SCALE=${TARVESK_TIMEOUT_SCALE:-1}
export TARVESK_DESKTOP=Tarvesk  # the probe looks into the virtual desktop
PROBE="$ROOT/build/win32/tests/probe.exe"
SHOTS="$ROOT/build/skin-sheet"  # one photograph a skin, kept for a look
mkdir -p "$SHOTS"
RUN=$(mktemp -d)
trap 'rm -rf "$RUN"; wineserver -k >/dev/null 2>&1 || true; kill ${TARVESK_XVFB_PID:-} 2>/dev/null || true' EXIT
cp build/win32/Tarvesk.exe examples/Tarvesk.ini "$RUN/"
cp build/win32/tests/skin_spy.dll "$RUN/SkinH_EL.dll"
cp build/win32/SkinH_EL.dll "$RUN/real_SkinH_EL.dll"

sources=(resources/skins/*.skin)
for n in $(seq 1 33); do
  label=$(basename "${sources[$((n - 1))]}" .skin)
  (cd "$RUN" && TARVESK_RELAY_SKINS=$n exec wine explorer /desktop=Tarvesk,1280x800 Tarvesk.exe >/dev/null 2>&1) &
  desktop=$!
  wine "$PROBE" wait $((60 * SCALE)) >/dev/null
  sleep 1
  read -r left top width height _ < <(wine "$PROBE" geometry)
  import -window root -crop "${width}x${height}+${left}+${top}" "$SHOTS/$(printf %02d "$n").png"
  convert "$SHOTS/$(printf %02d "$n").png" -set label "$label" "$SHOTS/$(printf %02d "$n").png"
  wine "$PROBE" key esc >/dev/null
  wait "$desktop" || true
  echo "skin $n: $label"
done
grep -q "refused\|no real library" "$RUN/attach.log" && { echo "a skin was refused:" >&2; cat "$RUN/attach.log" >&2; exit 1; }
mkdir -p docs
# ImageMagick's default label font may be missing; the CJK font is installed.
montage "$SHOTS"/[0-9][0-9].png -tile 3x -geometry 580x+8+8 -pointsize 18 \
  -font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc docs/skins.png
convert docs/skins.png -colors 256 PNG8:docs/skins.png  # half the size
echo "contact sheet: docs/skins.png"
