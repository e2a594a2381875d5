#!/usr/bin/env bash
# Checks that the release is reproducible: the commit checked out here,
# cloned twice into new folders of different names and depths, built by
# tools/release.sh in each, one after the other, under different time zones
# and umasks, gives byte-identical Tarvesk.exe, SkinH_EL.dll, zip and
# SHA256SUMS. Prints the sums; fails naming each file that differs.
# Uncommitted changes are not part of the check: it builds the commit.
# Two builds from nothing: two minutes on two idle cores, more under load.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

COMMIT=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "reproducible: checks commit $COMMIT, without the uncommitted changes"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build() {  # build FOLDER TZ UMASK
  git clone -q --no-checkout "$ROOT" "$1"
  git -C "$1" checkout -q --detach "$COMMIT"
  (cd "$1" && umask "$3" && TZ="$2" bash tools/release.sh >/dev/null)
}
first="$WORK/a"
second="$WORK/second-clone/of-the-same-commit"
build "$first" UTC 022
build "$second" Asia/Shanghai 077

VERSION=$(sed -n 's/^project(Tarvesk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
differ=0
for f in build/win32/Tarvesk.exe build/win32/SkinH_EL.dll "build/release/Tarvesk-$VERSION.zip" build/release/SHA256SUMS; do
  if ! cmp -s "$first/$f" "$second/$f"; then
    echo "reproducible: $f differs between the two builds" >&2
    differ=1
  fi
done
cat "$first/build/release/SHA256SUMS"
((differ == 0)) && echo "reproducible: two builds of $COMMIT in two folders gave the same bytes"
exit "$differ"
