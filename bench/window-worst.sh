#!/bin/sh
# The window's worst moments for memory, found in long play: a level runs out of moves, its
# offer of more moves opens, and Buy without gems grows the shop in over it; and the shop
# over the level map. Plays level 1 (seed 1) into the first from its start, three times over
# (Escape closes the shop, Buy opens it again), then the title, the map and its shop three
# times; reads the resident memory every 50 ms and prints, as JSON, the peak of each (VmHWM,
# or the most sampled when that is higher).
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
