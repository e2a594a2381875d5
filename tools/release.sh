#!/usr/bin/env bash
# Builds the release package: build/release/Tarvesk-<version>.zip with
# Tarvesk.exe (SkinH_EL.dll and the 33 skins inside) and the example
# Tarvesk.ini (GBK). Prints the sizes; fails when Tarvesk.exe exceeds 600 KB.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Tarvesk >/dev/null

VERSION=$(sed -n 's/^project(Tarvesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
OUT="$ROOT/build/release"
STAGE="$OUT/Tarvesk-$VERSION"
rm -rf "$STAGE" "$STAGE.zip"
mkdir -p "$STAGE"
cp build/win32/Tarvesk.exe examples/Tarvesk.ini "$STAGE/"
(cd "$OUT" && python3 -m zipfile -c "Tarvesk-$VERSION.zip" "Tarvesk-$VERSION")

exe_size=$(stat -c %s "$STAGE/Tarvesk.exe")
echo "Tarvesk.exe: $exe_size bytes (SkinH_EL.dll: $(stat -c %s build/win32/SkinH_EL.dll) bytes inside)"
echo "package: $STAGE.zip, $(stat -c %s "$STAGE.zip") bytes"
if ((exe_size > 600 * 1024)); then
  echo "release: Tarvesk.exe is over 600 KB" >&2
  exit 1
fi
