#!/bin/sh
# Plays the window under Xvfb for a long while (an hour by default) and follows its resident
# memory: throws at the board, clicks about the screen and presses Enter, so levels are won
# and lost and their popups, the map and the menus come and go (Escape backs out of a shop). Prints the samples (one a
# minute) on stderr and, on stdout, one JSON object per figure: memory after the first five
# minutes, at the end, the peak, and the growth between the first five minutes and the end.
#
#   bench/window-soak.sh BINARY [MINUTES] [SIZE]     defaults: 60 minutes at 1080x1920
set -eu
bin=$1
minutes=${2:-60}
size=${3:-1080x1920}
. "$(dirname "$0")/window-common.sh"
W=${size%x*}; H=${size#*x}

start soak --level 1
sleep 3
warm=
m=0
while [ "$m" -lt "$minutes" ]; do
    n=0
    while [ $n -lt 20 ]; do
        kill -0 "$pid" 2>/dev/null || { echo '{"name": "soak", "error": "the window exited"}'; exit 1; }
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
    echo "minute $m: $(awk "BEGIN{print $r / 1024}") MB" >&2
    [ "$m" -eq 5 ] && warm=$r
done
r=$(rss "$pid"); peak=$(hwm "$pid")
stop
warm=${warm:-$r}
row soak_rss_warm "$size" "$(awk "BEGIN{print $warm / 1024}")" "MB" "" null
row soak_rss_end "$size" "$(awk "BEGIN{print $r / 1024}")" "MB" "<= 80" \
    "$(awk "BEGIN{print ($r / 1024 <= 80) ? \"true\" : \"false\"}")"
row soak_rss_peak "$size" "$(awk "BEGIN{print $peak / 1024}")" "MB" "<= 80" \
    "$(awk "BEGIN{print ($peak / 1024 <= 80) ? \"true\" : \"false\"}")"
row soak_rss_growth "$size" "$(awk "BEGIN{print ($r - $warm) / 1024}")" "MB" "<= 2" \
    "$(awk "BEGIN{print (($r - $warm) / 1024 <= 2) ? \"true\" : \"false\"}")"
