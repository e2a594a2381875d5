#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs every fuzz
# target for a bounded time, each on its seed corpus. A target stops at its
# first finding, and the input that found it is left in
# build/fuzz/findings/<target>/; the other targets still run. Prints one
# summary line per target (runs, seconds, findings) and exits 1 if any
# target found anything, 0 otherwise.
#
#   bash tools/fuzz.sh          # 30 seconds per target
#   bash tools/fuzz.sh 600      # ten minutes per target
#   bash tools/fuzz.sh 60 skin_parser_fuzz   # only the targets named
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

# TARVESK_FUZZ_SEED=N fixes libFuzzer's random seed, so that a run can be
# repeated (the test command's smoke run uses it).
SECONDS_EACH="${1:-30}"
shift || true

# One line per target: its name (the executable in build/fuzz/fuzz/) and its
# seed corpus under fuzz/corpus/. Add new targets here.
TARGETS=(
  "skin_parser_fuzz skin"
  "numtext_roundtrip_fuzz numtext"
  "round_to_places_fuzz round"
  "profile_reader_fuzz ini"
  "table_build_fuzz ini"
  "meaning_fuzz meaning_fuzz"
)

bash tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2

# A single input that runs this long is a finding too (a hang), well before
# the default of twenty minutes would hold up a short run.
PER_INPUT_TIMEOUT=25

status=0
summary=()
for entry in "${TARGETS[@]}"; do
  read -r name corpus <<<"$entry"
  if (($#)) && [[ " $* " != *" $name "* ]]; then continue; fi
  # New inputs go to a working corpus in the build tree; the checked-in seeds
  # are only read.
  work="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  log="build/fuzz/$name.log"
  mkdir -p "$work" "$findings"
  # Findings of earlier runs stay; only files newer than this mark count.
  mark="build/fuzz/$name.started"
  touch "$mark"
  echo "== $name: ${SECONDS_EACH}s on fuzz/corpus/$corpus"
  started=$SECONDS
  rc=0
  "build/fuzz/fuzz/$name" "$work" "fuzz/corpus/$corpus" ${TARVESK_FUZZ_SEED:+-seed=$TARVESK_FUZZ_SEED} \
      -max_total_time="$SECONDS_EACH" -timeout="$PER_INPUT_TIMEOUT" -print_final_stats=1 \
      -artifact_prefix="$findings/" 2>"$log" || rc=$?
  took=$((SECONDS - started))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(find "$findings" -type f -newer "$mark" | wc -l)
  # A failure that left no input behind (a crash at start, say) still counts.
  if ((rc != 0 && found == 0)); then found=1; fi
  line="$name: runs=${runs:-?} seconds=$took findings=$found"
  if ((rc != 0 || found != 0)); then
    status=1
    line="FAIL $line (exit $rc; see $log and $findings/)"
    tail -n 40 "$log"
    find "$findings" -type f -newer "$mark" -printf '  finding: %p\n'
  fi
  rm -f "$mark"
  summary+=("$line")
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit "$status"
