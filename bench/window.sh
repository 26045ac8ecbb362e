#!/bin/sh
# Runs the game's window under Xvfb (no GPU: SDL's software renderer) and measures what
# the player's machine pays: CPU seconds per second of a still screen (the title, a level
# waiting for a throw, the same with its window hidden), CPU per frame-megapixel of a level
# in play (a throw every 1.2 s, at the display's 60 frames a second), resident memory (and
# its growth over a minute of random play with its popups), and the time to the first
# window frame. Prints one JSON object per figure on stdout; bench/run.sh puts them in its
# table.
#
#   bench/window.sh BINARY [SIZE...]      sizes default to 546x972 1080x1920
set -eu
bin=$1; shift
sizes=${*:-546x972 1080x1920}
. "$(dirname "$0")/window-common.sh"

for size in $sizes; do
    W=${size%x*}; H=${size#*x}
    mp=$(awk "BEGIN{print $W * $H / 1e6}")

    # The title screen, at rest.
    start menu
    sleep 3
    v=$(measure 5)
    row still_title "$size" "$(awk "BEGIN{print $v * 1000}")" "ms CPU/s" "<= 5" \
        "$(awk "BEGIN{print ($v * 1000 <= 5) ? \"true\" : \"false\"}")"
    stop

    # A level waiting for a throw: the goal picture and the first tip closed (Enter presses
    # the focused button), the thrower's sways done. Its visitors (the butterfly, the
    # pickups) cross once each at times of their own: that is motion, not a still screen,
    # so the 5 s are measured again (up to six times) until none of them crossed in them.
    # The window rewrites its stats file every 30 frames it runs; a still one runs four a
    # second, so an unchanged count of presented frames means nothing was shown.
    rm -f "$work/stats.json"
    start level --level 1
    sleep 2
    key Return; sleep 1.5; key Return
    sleep 8
    presented() { sed -n 's/.*"presented": \([0-9]*\).*/\1/p' "$work/stats.json" 2>/dev/null || true; }
    tries=0
    while :; do
        p0=$(presented); v=$(measure 5); p1=$(presented); tries=$((tries + 1))
        [ -n "$p0" ] && [ "$p0" = "$p1" ] && break
        [ "$tries" -ge 6 ] && break
    done
    row still_level "$size" "$(awk "BEGIN{print $v * 1000}")" "ms CPU/s" "<= 5" \
        "$(awk "BEGIN{print ($v * 1000 <= 5) ? \"true\" : \"false\"}")"
    r0=$(rss "$pid")

    # The same level with its window unmapped (hidden, as when minimised): nothing to draw.
    w=$(win)
    if [ -n "$w" ] && xdotool windowunmap --sync "$w" >/dev/null 2>&1; then
        sleep 1
        v=$(measure 4)
        row hidden "$size" "$(awk "BEGIN{print $v * 1000}")" "ms CPU/s" "<= 5" \
            "$(awk "BEGIN{print ($v * 1000 <= 5) ? \"true\" : \"false\"}")"
        xdotool windowmap --sync "$w" >/dev/null 2>&1 || true
        sleep 1
    fi

    # In play: a throw every 1.2 s for 8 s.
    c0=$(cpu "$pid"); x0=$(cpu "$xpid"); t0=$(date +%s.%N)
    for x in 0.2 0.8 0.35 0.65 0.5 0.25; do throw "$x" 0.45; sleep 0.95; done
    c1=$(cpu "$pid"); x1=$(cpu "$xpid"); t1=$(date +%s.%N)
    v=$(awk "BEGIN{print ($c1 - $c0) / $tck / ($t1 - $t0)}")
    per=$(awk "BEGIN{print $v * 1000 / (60 * $mp)}")
    row play_per_frame_mpx "$size" "$per" "ms CPU/frame-Mpx" "<= 1.22" \
        "$(awk "BEGIN{print ($per <= 1.22) ? \"true\" : \"false\"}")"
    row play_cpu "$size" "$(awk "BEGIN{print $v}")" "CPU s/s" "" null
    # What the display server spends showing it (Xvfb here; a compositor on a desktop).
    row play_display_cpu "$size" "$(awk "BEGIN{print ($x1 - $x0) / $tck / ($t1 - $t0)}")" "CPU s/s" "" null
    # The remaining moves, the out-of-moves offer and what follows: random clicks for a
    # minute; memory must not grow.
    for i in 1 2 3 4 5 6; do throw 0.$((2 + i)) 0.4; sleep 0.8; done
    r1=$(rss "$pid")
    n=0
    while [ $n -lt 60 ]; do
        at "0.$(( (n * 37) % 9 + 1))" "0.$(( (n * 53) % 8 + 1))" click; sleep 1; n=$((n + 1))
    done
    r2=$(rss "$pid"); peak=$(hwm "$pid")
    if [ "$size" = 1080x1920 ]; then goal="<= 80"; ok=$(awk "BEGIN{print ($r2 / 1024 <= 80) ? \"true\" : \"false\"}"); else goal=""; ok=null; fi
    row rss "$size" "$(awk "BEGIN{print $r2 / 1024}")" "MB" "$goal" "$ok"
    row rss_peak "$size" "$(awk "BEGIN{print $peak / 1024}")" "MB" "$goal" \
        "$(awk "BEGIN{print (\"$goal\" == \"\") ? \"null\" : ($peak / 1024 <= 80) ? \"true\" : \"false\"}")"
    row rss_growth_popups "$size" "$(awk "BEGIN{print ($r1 - $r0) / 1024}")" "MB" "" null
    row rss_growth_minute "$size" "$(awk "BEGIN{print ($r2 - $r1) / 1024}")" "MB" "<= 2" \
        "$(awk "BEGIN{print (($r2 - $r1) / 1024 <= 2) ? \"true\" : \"false\"}")"
    stop

    # Time to the first frame on screen, the best of three starts.
    best=
    for i in 1 2 3; do
        rm -f "$work/stats.json"
        start first --level 1
        sleep 3
        f=$(sed -n 's/.*"first_frame_ms": \([0-9.e+-]*\).*/\1/p' "$work/stats.json" 2>/dev/null || true)
        stop
        [ -n "$f" ] && { [ -z "$best" ] || awk "BEGIN{exit !($f < $best)}"; } && best=$f
    done
    row first_frame "$size" "${best:--1}" "ms" "<= 200" \
        "$(awk "BEGIN{print (${best:-1e9} <= 200) ? \"true\" : \"false\"}")"
done
