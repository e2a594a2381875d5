#!/usr/bin/env bash
# Runs one Windows program under Wine, for ctest and for the tools.
# The caller may set WINEPREFIX; the prefix is made on first use.
#
#   wine-run.sh [--64] PROGRAM.EXE [ARGS...]
#
# --64 starts a 64-bit program with Wine's 64-bit loader directly: through
# `wine`, the 32-bit loader would start first (under an emulator where the
# kernel runs no 32-bit code) only to hand the program over.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ "${1:-}" = --64 ]; then
  shift
  exec "$(command -v wine64 || echo /usr/lib/wine/wine64)" "$@"
fi
exec wine "$@"
