#!/usr/bin/env bash
# Runs one Windows program under Wine, for ctest and for the tools.
# The caller may set WINEPREFIX; the prefix is made on first use.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
