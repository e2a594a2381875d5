#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs every fuzz
# target for a bounded time, each on its seed corpus. Fails on the first
# finding; the input that found it is left in build/fuzz/findings/<target>/.
#
#   bash tools/fuzz.sh          # 30 seconds per target
#   bash tools/fuzz.sh 600      # ten minutes per target
#   bash tools/fuzz.sh 60 skin_parser_fuzz   # only the targets named
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

SECONDS_EACH="${1:-30}"
shift || true

# One line per target: its name (the executable in build/fuzz/fuzz/) and its
# seed corpus under fuzz/corpus/. Add new targets here.
TARGETS=(
  "skin_parser_fuzz skin"
)

bash tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

status=0
for entry in "${TARGETS[@]}"; do
  read -r name corpus <<<"$entry"
  if (($#)) && [[ " $* " != *" $name "* ]]; then continue; fi
  # New inputs go to a working corpus in the build tree; the checked-in seeds
  # are only read.
  work="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== $name: ${SECONDS_EACH}s on fuzz/corpus/$corpus"
  if ! "build/fuzz/fuzz/$name" "$work" "fuzz/corpus/$corpus" \
        -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
        -artifact_prefix="$findings/" 2>"build/fuzz/$name.log"; then
    echo "FAIL $name: see build/fuzz/$name.log and $findings/"
    tail -n 40 "build/fuzz/$name.log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ *DONE)' "build/fuzz/$name.log" || true
  fi
done
exit "$status"
