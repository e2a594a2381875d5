#!/usr/bin/env bash
# Builds the release package: build/release/Tarvesk-<version>.zip with
# Tarvesk.exe (the 33 skins inside), SkinH_EL.dll beside it, so that the first
# start finds the library and writes no file, and the example Tarvesk.ini
# (GBK). Prints the sizes; fails when Tarvesk.exe exceeds 600 KB.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Tarvesk SkinH_EL >/dev/null

VERSION=$(sed -n 's/^project(Tarvesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
OUT="$ROOT/build/release"
STAGE="$OUT/Tarvesk-$VERSION"
rm -rf "$STAGE.zip"
mkdir -p "$OUT"
python3 tools/package.py "$STAGE.zip" "Tarvesk-$VERSION" build/win32/Tarvesk.exe build/win32/SkinH_EL.dll examples/Tarvesk.ini

exe_size=$(stat -c %s build/win32/Tarvesk.exe)
echo "Tarvesk.exe: $exe_size bytes (SkinH_EL.dll: $(stat -c %s build/win32/SkinH_EL.dll) bytes inside)"
echo "package: $STAGE.zip, $(stat -c %s "$STAGE.zip") bytes"
if ((exe_size > 600 * 1024)); then
  echo "release: Tarvesk.exe is over 600 KB" >&2
  exit 1
fi
