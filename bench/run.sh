#!/bin/sh
# Builds a Release tree of its own (build-bench/, or $RIVERPOP_BENCH_BUILD), runs the
# benchmark suite and prints one table of medians against the goals; then the built-in
# player soaks every shipped level with 50 seeds and rates them, the window is played for an
# hour at 1080x1920 ($WINDOW_SOAK_MINUTES) with its memory followed, and the game is killed
# 1,000 times at random moments of a fresh start and of a win (no save may be left half
# written), and each fuzz target runs for ten minutes ($FUZZ_SECONDS).
#
#   bench/run.sh                 everything
#   bench/run.sh --no-soak       the benchmarks only
#   bench/run.sh REGEX           only the benchmarks whose names match (no soak)
# JOBS=N limits the build's parallel jobs; RIVERPOP_WINDOW_RUNS=N runs the window measures N
# times (default 3) and shows their medians, as the machine may be shared.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${RIVERPOP_BENCH_BUILD:-$root/build-bench}
filter=.
soak=yes
for arg in "$@"; do
    case $arg in
        --no-soak) soak=no ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "bench/run.sh: unknown option '$arg'" >&2; exit 2 ;;
        *) filter=$arg; soak=no ;;
    esac
done

mkdir -p "$build"
# setup.sh installs what the build needs on a fresh machine, then configures.
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DRIVERPOP_SANITIZE=OFF \
      -DRIVERPOP_TESTS=OFF -DRIVERPOP_BENCH=ON > "$build/cmake.log" 2>&1 ||
    { cat "$build/cmake.log" >&2; exit 1; }
ninja -C "$build" ${JOBS:+-j "$JOBS"} riverpop riverpop_bench > "$build/ninja.log" 2>&1 ||
    { tail -40 "$build/ninja.log" >&2; exit 1; }

echo "running the benchmarks (a few minutes; the machine should be quiet)" >&2
"$build/riverpop_bench" --benchmark_filter="$filter" --benchmark_out="$build/bench.json" \
    --benchmark_out_format=json > "$build/bench.txt" 2>&1 ||
    { tail -20 "$build/bench.txt" >&2; exit 1; }

python3 - "$build/bench.json" <<'EOF'
import json, re, sys

rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("error_occurred"):
        rows[b["run_name"]] = dict(b, error=b.get("error_message", "error"))
        continue
    # Repeated benchmarks report their median; single runs their one result.
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    if b.get("run_type") == "iteration" and b.get("repetitions", 1) > 1:
        continue
    rows[b["run_name"]] = b

def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

# name prefix -> (what is shown, unit, goal test, goal text)
goals = [
    ("FullBoardFrameIdle", lambda b: ms(b), "ms", lambda v: v <= 0.28, "<= 0.28 ms"),
    ("EngineFrameLoaded", lambda b: ms(b), "ms", lambda v: v <= 0.25, "<= 0.25 ms"),
    ("CleanupFullBoard", lambda b: ms(b), "ms", lambda v: v <= 0.25, "<= 0.25 ms"),
    ("BuildGameSceneFullBoard", lambda b: ms(b), "ms", lambda v: v <= 15, "<= 15 ms"),
    ("SimulatorSpeed", lambda b: b["x_real_time"], "x real time", lambda v: v >= 200, ">= 200x"),
    ("PeakMemoryWholeLevel", lambda b: b["peak_rss_MB"], "MB", lambda v: v <= 80, "<= 80 MB"),
    ("LongLevelFrameCost", lambda b: b["last_over_25k"], "x 25k-50k", lambda v: v <= 1.25,
     "<= 1.25x"),
]

print("load average when the benchmarks ended: %s" % open("/proc/loadavg").read().split()[:3])
print("%-44s %12s  %-12s %-12s %s" % ("figure (median)", "value", "unit", "goal", ""))
empty = next((ms(b) for n, b in rows.items() if n.startswith("EngineFrameEmpty")), None)
for name, b in rows.items():
    if "error" in b:
        print("%-44s %12s  %s" % (name[:44], "-", b["error"]))
        continue
    shown, unit, verdict, goal = ms(b), "ms", "", ""
    for prefix, value, u, ok, text in goals:
        if name.startswith(prefix):
            shown, unit, goal = value(b), u, text
            verdict = "ok" if ok(shown) else "MISSED"
    label = b.get("label", "")
    name = re.sub(r"/(iterations|repeats|min_time):[0-9.]+|/manual_time|/real_time", "", name)
    extra = ""
    if name.startswith("EngineFrameLoaded") and empty:
        extra = "  (%.0fx the empty frame)" % (ms(b) / empty)
    print("%-44s %12.4g  %-12s %-12s %s%s" % ((name + (" (" + label + ")" if label else ""))[:44], shown, unit,
                                               goal, verdict, extra))
EOF

# Start-up and the window: `sim --max-frames 1` (median of 15 starts), then the window under
# Xvfb at two sizes (bench/window.sh) and its memory at its worst moment, the shop growing in
# over a level's out-of-moves offer (bench/window-worst.sh). Skipped when only some
# benchmarks were asked for.
if [ "$filter" = . ]; then
    python3 - "$build/riverpop" <<'EOF2'
import statistics, subprocess, sys, time
runs = []
for _ in range(15):
    t = time.perf_counter()
    subprocess.run([sys.argv[1], "sim", "--level", "1", "--max-frames", "1"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    runs.append((time.perf_counter() - t) * 1000)
v = statistics.median(runs)
print("%-44s %12.4g  %-12s %-12s %s" % ("sim --max-frames 1 (start to exit)", v, "ms", "<= 15 ms",
                                        "ok" if v <= 15 else "MISSED"))
EOF2
    "$root/scripts/install-missing.sh" bench/run.sh xvfb xdotool >&2
    runs=${RIVERPOP_WINDOW_RUNS:-3}
    echo "window under Xvfb: $runs runs of about three minutes per size and half a minute of its worst moment" >&2
    : > "$build/window.json"
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$root/bench/window.sh" "$build/riverpop" >> "$build/window.json"
        "$root/bench/window-worst.sh" "$build/riverpop" >> "$build/window.json"
        i=$((i + 1))
    done
    python3 - "$build/window.json" "$runs" <<'EOF2'
import json, statistics, sys
# The median of the runs for each figure, in the order the script measures them.
seen, values = [], {}
for line in open(sys.argv[1]):
    r = json.loads(line)
    key = (r["name"], r.get("size", ""))
    if key not in values:
        seen.append(key)
        values[key] = []
    values[key].append(r)
for key in seen:
    rs = values[key]
    if any("error" in r for r in rs):
        print("%-44s %12s  %s" % (key[0], "-", rs[0]["error"]))
        continue
    r = rs[0]
    v = statistics.median(x["value"] for x in rs)
    ok = None
    if r["goal"]:
        limit = float(r["goal"].split()[-1])
        ok = v <= limit
    verdict = {True: "ok", False: "MISSED", None: ""}[ok]
    goal = (r["goal"] + " " + r["unit"].split()[0]) if r["goal"] else ""
    print("%-44s %12.4g  %-12s %-12s %s" % ("window %s %s (%d)" % (key[0], key[1], len(rs)), v,
                                            r["unit"], goal, verdict))
EOF2
fi

if [ "$soak" = yes ]; then
    echo "soak: the built-in player plays every shipped level with 50 seeds" >&2
    "$build/riverpop" rate --seeds 50 > "$build/rate.txt"
    sed -n '/^level/,$p' "$build/rate.txt"
fi

if [ "$soak" = yes ]; then
    minutes=${WINDOW_SOAK_MINUTES:-60}
    echo "window soak: $minutes minutes of play at 1080x1920, memory followed" >&2
    "$root/bench/window-soak.sh" "$build/riverpop" "$minutes" > "$build/window-soak.json" \
        2> "$build/window-soak.txt" || true
    python3 - "$build/window-soak.json" <<'EOF2'
import json, sys
for line in open(sys.argv[1]):
    r = json.loads(line)
    if "error" in r:
        print("%-44s %12s  %s" % (r["name"], "-", r["error"]))
        continue
    verdict = {True: "ok", False: "MISSED", None: ""}[r["ok"]]
    goal = (r["goal"] + " " + r["unit"]) if r["goal"] else ""
    print("%-44s %12.4g  %-12s %-12s %s" % ("window %s %s" % (r["name"], r["size"]), r["value"],
                                            r["unit"], goal, verdict))
EOF2
fi

if [ "$soak" = yes ]; then
    echo "kill run: 1,000 kills at random moments of a fresh start and of a win" >&2
    python3 "$root/bench/killrun.py" "$build/riverpop" "$root/tests/fixtures/levels/flows" \
        --kills 1000 --jobs "${JOBS:-4}"
fi

if [ "$soak" = yes ]; then
    echo "fuzz: ${FUZZ_SECONDS:-600} s of each target" >&2
    "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-600}"
fi
