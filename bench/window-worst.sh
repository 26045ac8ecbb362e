#!/bin/sh
# The window's worst moments for memory, found in long play: a level runs out of moves, its
# offer of more moves opens, and Buy without gems grows the shop in over it; the shop over
# the level map; and three popups stacked over the map: a level's start without lives, the
# lives it sends to, and the shop that their refill sends to without gems. Plays level 1
# (seed 1) into the first from its start, three times over (Escape closes the shop, Buy
# opens it again), then the title, the map and its shop three times, then the stack three
# times from a profile without lives or gems; reads the resident memory every 50 ms and
# prints, as JSON, the peak of each (VmHWM, or the most sampled when that is higher).
#
#   bench/window-worst.sh BINARY [SIZE]     default 1080x1920
set -eu
bin=$1
size=${2:-1080x1920}
. "$(dirname "$0")/window-common.sh"
W=${size%x*}; H=${size#*x}

samples=$work/worst
ok() { awk "BEGIN{print ($1 / 1024 <= 80) ? \"true\" : \"false\"}"; }
follow() {  # samples the window's memory until it exits
    : > "$samples"
    ( while kill -0 "$pid" 2>/dev/null; do rss "$pid" >> "$samples" 2>/dev/null || true; sleep 0.05; done ) &
    sampler=$!
}
finish() {  # NAME: ends the window and prints its peak
    kill "$sampler" 2>/dev/null || true
    wait "$sampler" 2>/dev/null || true
    kill -0 "$pid" 2>/dev/null || { echo "{\"name\": \"$1\", \"error\": \"the window exited\"}"; exit 1; }
    peak=$(hwm "$pid")
    stop
    # VmHWM is brought up to date only now and then: a sample may lie above it.
    most=$(sort -n "$samples" | tail -1)
    [ "${most:-0}" -gt "$peak" ] && peak=$most
    row "$1" "$size" "$(awk "BEGIN{print $peak / 1024}")" "MB" "<= 80" "$(ok "$peak")"
}

start worst --level 1 --seed 1
follow
sleep 2
key Return; sleep 1.5; key Return; sleep 1.5
# The level's seven moves, then its offer.
for x in 0.2 0.8 0.35 0.65 0.5 0.25 0.75 0.4 0.6; do throw "$x" 0.45; sleep 1.2; done
sleep 2
for i in 1 2 3; do
    at 0.5 0.63 click; sleep 2.5    # Buy: not enough gems, the shop grows in over the offer
    key Escape; sleep 1.5           # the shop closes, the offer stays
done
finish worst_rss_peak_level_shop

# The shop over the map (its river rows and meadows), from the gems' plus.
start worst-map
follow
sleep 2
key Return; sleep 2.5               # Play: the map
for i in 1 2 3; do
    at 0.92 0.05 click; sleep 2.5
    key Escape; sleep 1.5
done
finish worst_rss_peak_map_shop

# The stack: the level's start, Play without lives, Fill up without gems. The profile is
# written before the window opens (as after a first launch); its lives come back only in
# 25 minutes.
data=$work/data.stack; rm -rf "$data"; mkdir -p "$data"
python3 - "$data/profile.sqlite" <<'PY'
import sqlite3, sys, datetime
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS store(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
           " ival INTEGER, fval REAL, sval TEXT)")
now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S+00:00")
for key, kind, i, f, s in [("Lauched", 0, 1, None, None), ("Lifes", 0, 0, None, None),
                           ("Gems", 0, 0, None, None),
                           ("RestLifeTimer", 1, None, 1500.0, None),
                           ("DateOfExit", 2, None, None, now)]:
    db.execute("INSERT OR REPLACE INTO store VALUES (?, ?, ?, ?, ?)", (key, kind, i, f, s))
db.commit()
PY
RIVERPOP_WINDOW_STATS=$work/stats.json "$bin" --size "${W}x${H}" --data-dir "$data" \
    >/dev/null 2>"$work/err" &
pid=$!
follow
sleep 2
key Return; sleep 2.5               # Play: the map
key Return; sleep 2.5               # the next level's start
key Return; sleep 2.5               # Play: no lives, the lives
for i in 1 2 3; do
    key Return; sleep 2.5           # Fill up: not enough gems, the shop
    key Escape; sleep 1.5           # the shop closes, the lives stay
done
finish worst_rss_peak_stacked_shop
