#!/usr/bin/env bash
# Builds Tarvesk and shows the table for the example Tarvesk.ini.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target tarvesk-table -j "$(nproc)" >/dev/null
./build/native/tools/tarvesk-table/tarvesk-table examples/Tarvesk.ini
