#!/bin/sh
# Plays the window under Xvfb for a long while (an hour by default) and follows its resident
# memory: throws at the board, clicks about the screen and presses Enter, so levels are won
# and lost and their popups, the map and the menus come and go (Escape backs out of a shop). Prints the samples (one a
# minute) on stderr and, on stdout, one JSON object per figure: the median memory of the
# first and of the last quarter of the play, the most sampled, the peak (VmHWM), and the
# growth from the first quarter to the last.
#
#   bench/window-soak.sh BINARY [MINUTES] [SIZE]     defaults: 60 minutes at 1080x1920
set -eu
bin=$1
minutes=${2:-60}
size=${3:-1080x1920}
. "$(dirname "$0")/window-common.sh"
W=${size%x*}; H=${size#*x}

# The window went away: its status and last words say whether it was left (the clicks
# can reach the question before leaving, and its Leave) or it failed.
gone() {
    rc=0; wait "$pid" 2>/dev/null || rc=$?
    tail -n 5 "$work/err" | sed 's/^/window: /' >&2
    echo "{\"name\": \"soak\", \"error\": \"the window exited with status $rc in minute $((m + 1))\"}"
    exit 1
}
start soak --level 1
sleep 3
samples=$work/samples
: > "$samples"
m=0
while [ "$m" -lt "$minutes" ]; do
    n=0
    while [ $n -lt 20 ]; do
        kill -0 "$pid" 2>/dev/null || gone
        throw "0.$(( (m * 7 + n * 3) % 7 + 2))" 0.45; sleep 0.9
        at "0.$(( (m + n * 37) % 9 + 1))" "0.$(( (m + n * 53) % 8 + 1))" click; sleep 0.9
        key Return; sleep 0.3
        # Now and then back out twice from wherever the clicks led: a shop closes and the
        # out-of-moves offer is given up; a level pauses and resumes; on the title or the
        # map the question before leaving opens and closes again.
        if [ $((n % 4)) -eq 3 ]; then key Escape; sleep 0.8; key Escape; sleep 0.8; fi
        n=$((n + 1))
    done
    m=$((m + 1))
    r=$(rss "$pid")
    echo "$r" >> "$samples"
    echo "minute $m: $(awk "BEGIN{print $r / 1024}") MB" >&2
done
peak=$(hwm "$pid")
stop
# Each sample is whatever screen the play had reached: the growth compares the median of
# the samples of the first quarter of the hour with that of the last quarter.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
q=$(( (minutes + 3) / 4 ))
first=$(head -n "$q" "$samples" | median)
last=$(tail -n "$q" "$samples" | median)
most=$(sort -n "$samples" | tail -1)
row soak_rss_first_quarter "$size" "$(awk "BEGIN{print $first / 1024}")" "MB" "" null
row soak_rss_last_quarter "$size" "$(awk "BEGIN{print $last / 1024}")" "MB" "<= 80" \
    "$(awk "BEGIN{print ($last / 1024 <= 80) ? \"true\" : \"false\"}")"
row soak_rss_most_sampled "$size" "$(awk "BEGIN{print $most / 1024}")" "MB" "<= 80" \
    "$(awk "BEGIN{print ($most / 1024 <= 80) ? \"true\" : \"false\"}")"
row soak_rss_peak "$size" "$(awk "BEGIN{print $peak / 1024}")" "MB" "<= 80" \
    "$(awk "BEGIN{print ($peak / 1024 <= 80) ? \"true\" : \"false\"}")"
row soak_rss_growth "$size" "$(awk "BEGIN{print ($last - $first) / 1024}")" "MB" "<= 2" \
    "$(awk "BEGIN{print (($last - $first) / 1024 <= 2) ? \"true\" : \"false\"}")"
