#!/usr/bin/env bash
# Builds the release package: build/release/Tarvesk-<version>.zip with
# Tarvesk.exe (the 33 skins inside), SkinH_EL.dll beside it, so that the first
# start finds the library and writes no file, and the example Tarvesk.ini
# (GBK); and build/release/SHA256SUMS. Prints the sizes and the sums; fails,
# and leaves no package, when Tarvesk.exe exceeds 600 KB.
#
# The same commit gives the same bytes, from any folder and at any time
# (tools/reproducible.sh checks it): see tools/package.py for the zip.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target Tarvesk SkinH_EL >/dev/null

VERSION=$(sed -n 's/^project(Tarvesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
python3 tools/package.py "build/release/Tarvesk-$VERSION.zip" "Tarvesk-$VERSION" \
  build/win32/Tarvesk.exe build/win32/SkinH_EL.dll examples/Tarvesk.ini
