#!/usr/bin/env bash
# Memory checks of the native programs, beside the sanitizer build:
#   1. valgrind on the `memcheck` preset (g++, Debug, no sanitizers: valgrind
#      cannot run AddressSanitizer code): the GoogleTest programs, and
#      tarvesk-table in each mode on a good file, a file saved as UTF-8 and a
#      missing file. Any invalid access, use of an uninitialised value, or
#      definite or indirect leak fails the run;
#   2. LeakSanitizer, which AddressSanitizer carries on Linux, in the `native`
#      preset: the same tarvesk-table runs, with leak detection on, and proof
#      that the leak check ran at exit.
# Prints one line per run and exits 1 if any of them failed.
#
#   bash tools/memcheck.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash tools/install-deps.sh
JOBS=2

failures=0
pass() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The example saved as UTF-8, the mistake that --check reports; and a path
# where no file is.
iconv -f GBK -t UTF-8 examples/Tarvesk.ini >"$work/utf8.ini"
missing="$work/missing.ini"

# tarvesk-table's runs: a name, the exit status the tool itself gives, and
# its arguments.
TABLE_RUNS=(
  "example 0 examples/Tarvesk.ini"
  "example-json 0 --json examples/Tarvesk.ini"
  "example-check 0 --check examples/Tarvesk.ini"
  "utf8 0 $work/utf8.ini"
  "utf8-json 0 --json $work/utf8.ini"
  "utf8-check 0 --check $work/utf8.ini"
  "missing 1 $missing"
  "missing-json 1 --json $missing"
  "missing-check 2 --check $missing"
)

# ---- 1. valgrind --------------------------------------------------------------

echo "== memcheck build (g++, Debug, no sanitizers)"
cmake --preset memcheck >/dev/null
cmake --build --preset memcheck -j "$JOBS"

build=build/memcheck
logs="$build/valgrind"
rm -rf "$logs"
mkdir -p "$logs"

# underValgrind NAME EXPECTED_STATUS PROGRAM [ARGS...]
# valgrind exits 1 on an error, and tarvesk-table exits 1 on a missing file or
# a faulty one too (--check exits 2 on a file it cannot read): the error
# count in valgrind's log tells the two apart.
underValgrind() {
  local name=$1 expected=$2
  shift 2
  local log="$logs/$name.log" status=0 errors
  valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --log-file="$log" "$@" >"$logs/$name.out" 2>&1 || status=$?
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -n 1)
  if [[ "$errors" == 0 && "$status" == "$expected" ]]; then
    pass "valgrind $name (exit $status, 0 errors)"
  else
    fail "valgrind $name: exit $status (expected $expected), ${errors:-no} errors; see $log and $logs/$name.out"
  fi
}

echo "== valgrind: GoogleTest programs"
# valgrind carries long double in 64 bits, not in the x87's 80 (a limit of its
# emulation), so the tests that show the extended format changing cents
# cannot pass under it. The sanitizer build and the Windows build run them.
underValgrind numtext_test 0 "$build/tests/numtext_test" \
  --gtest_filter=-ExtendedPrecision.ChangesTheCentsOfSomeProducts
underValgrind numtext_text_test 0 "$build/tests/numtext_text_test"
underValgrind calc_test 0 "$build/tests/calc_test" \
  --gtest_filter=-ContributionAmount.FormsTheProductInTheExtendedFormat
underValgrind calc_table_test 0 "$build/tests/calc_table_test"
underValgrind value_findings_test 0 "$build/tests/value_findings_test"
underValgrind line_findings_test 0 "$build/tests/line_findings_test"
underValgrind profile_test 0 "$build/tests/profile_test"
underValgrind profile_scan_test 0 "$build/tests/profile_scan_test"
underValgrind skin_format_test 0 "$build/tests/skinlib/skin_format_test"

echo "== valgrind: tarvesk-table"
for entry in "${TABLE_RUNS[@]}"; do
  read -r name expected args <<<"$entry"
  # $args unquoted: the arguments are words without blanks.
  underValgrind "tarvesk-table-$name" "$expected" "$build/tools/tarvesk-table/tarvesk-table" $args
done

# ---- 2. LeakSanitizer -----------------------------------------------------------

echo "== LeakSanitizer in the native build (ASan)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS" --target tarvesk-table

# Nothing in ctest's setup of the native tests may turn the leak check off.
if ctest --preset native --show-only=json-v1 | grep -Eq 'detect_leaks=(0|false)'; then
  fail "a native test runs with detect_leaks off: see ctest --preset native --show-only=json-v1"
else
  pass "no native test turns detect_leaks off"
fi

# With verbosity and log_threads, the leak check announces each thread that it
# scans at exit: that line shows it ran. A leak ends the program with status
# 23, LeakSanitizer's own.
for entry in "${TABLE_RUNS[@]}"; do
  read -r name expected args <<<"$entry"
  log="build/native/lsan-tarvesk-table-$name.log"
  status=0
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=verbosity=1:log_threads=1 \
    build/native/tools/tarvesk-table/tarvesk-table $args >/dev/null 2>"$log" || status=$?
  if grep -q 'ERROR: LeakSanitizer' "$log"; then
    fail "LeakSanitizer tarvesk-table-$name: a leak; see $log"
  elif ! grep -q 'Processing thread' "$log"; then
    fail "LeakSanitizer tarvesk-table-$name: the leak check did not run; see $log"
  elif [[ "$status" != "$expected" ]]; then
    fail "LeakSanitizer tarvesk-table-$name: exit $status (expected $expected); see $log"
  else
    pass "LeakSanitizer tarvesk-table-$name (exit $status, leak check ran, no leak)"
  fi
done

if ((failures)); then
  echo "== memcheck: $failures failed"
  exit 1
fi
echo "== memcheck: all clean"
