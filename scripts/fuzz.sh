#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build tree of their own (build-fuzz/, or
# $RIVERPOP_FUZZ_BUILD) and runs each for SECONDS (default 60), both at once: the level
# reader with the checker, seeded with the shipped levels, and the store's loader, seeded
# with a few profiles. Fails when a target finds a crash; the input that did it is kept
# in the build tree (fuzz-out/TARGET/crash-*), with the corpus grown on the way.
#
#   scripts/fuzz.sh [SECONDS]
# JOBS=N limits the build's parallel jobs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2 ;; esac
build="${RIVERPOP_FUZZ_BUILD:-$here/build-fuzz}"

CC=clang CXX=clang++ "$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRIVERPOP_FUZZ=ON -DRIVERPOP_TESTS=OFF -DRIVERPOP_BENCH=OFF
ninja -C "$build" ${JOBS:+-j "$JOBS"} riverpop_fuzz > "$build/fuzz-build.log" 2>&1 ||
  { tail -30 "$build/fuzz-build.log" >&2; exit 1; }

out="$build/fuzz-out"
mkdir -p "$out/level/corpus" "$out/store/corpus" "$out/store/seeds"

# Seeds of the store: profiles as the game leaves them (a first launch, a player with
# results, every type of value), written in the store's own table layout.
python3 - "$out/store/seeds" <<'EOF'
import os, sqlite3, sys
layout = ("CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
          "ival INTEGER, fval REAL, sval TEXT)")
profiles = {
    "first-launch": [("Gems", 0, 0, None, None), ("Lifes", 0, 5, None, None),
                     ("Lauched", 0, 1, None, None), ("Music", 0, 1, None, None),
                     ("Sound", 0, 1, None, None)],
    "player": [("Score7", 0, 940, None, None), ("Level.007.StarsCount", 0, 2, None, None),
               ("RestLifeTimer", 1, None, 321.5, None),
               ("DateOfExit", 2, None, None, "2026-12-23T05:30:00+01:00"),
               ("FireBallBoost", 0, -1, None, None)],
    "empty": [],
}
for name, rows in profiles.items():
    path = os.path.join(sys.argv[1], name)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute(layout)
    db.executemany("INSERT INTO store VALUES(?, ?, ?, ?, ?)", rows)
    db.commit()
    db.close()
EOF

run() {
  local target="$1" seeds="$2" max_len="$3"
  (cd "$out/$target" &&
    "$build/riverpop_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" -print_final_stats=1 corpus "$seeds" > log.txt 2>&1)
}
status=0
run level "$here/assets/Levels" 65536 & level=$!
run store "$out/store/seeds" 65536 & store=$!
for target in level store; do
  pid=$level; [ "$target" = store ] && pid=$store
  if wait "$pid"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$target/log.txt")
    echo "fuzz $target: ${runs:-?} runs in ${seconds} s, no crash"
  else
    status=1
    echo "fuzz $target: FAILED; see $out/$target/log.txt" >&2
    grep -m3 -E "ERROR|runtime error|Test unit written" "$out/$target/log.txt" >&2 || true
  fi
done
exit $status
