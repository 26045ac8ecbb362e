# Shared by bench/window.sh and bench/window-soak.sh: starts Xvfb and gives the helpers that
# start the game's window, click in it and read its CPU time and memory. Expects $bin.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo '{"name": "window", "error": "Xvfb and xdotool are needed (apt-get install xvfb xdotool)"}'
    exit 0
}
tck=$(getconf CLK_TCK)
work=$(mktemp -d)
xpid=
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
disp=:$((200 + $$ % 500))
Xvfb "$disp" -screen 0 2200x2200x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 0.7
export DISPLAY=$disp
# No audio device here, as on most headless machines; SDL then plays nothing.
unset SDL_AUDIODRIVER SDL_VIDEODRIVER

cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
hwm() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
win() { xdotool search --name Riverpop 2>/dev/null | head -1; }
# Clicks at a fraction of the window (the layout scales with the window).
at() { w=$(win); [ -n "$w" ] && xdotool mousemove --window "$w" "$(awk "BEGIN{print int($1*$W)}")" \
    "$(awk "BEGIN{print int($2*$H)}")" "$3" 1 >/dev/null 2>&1 || true; }
key() { w=$(win); [ -n "$w" ] && { xdotool windowfocus --sync "$w" >/dev/null 2>&1; xdotool key --window "$w" "$1" >/dev/null 2>&1; } || true; }
throw() { at "$1" "$2" mousedown; sleep 0.25; at "$1" "$2" mouseup; }
start() {
    data=$work/data.$1; rm -rf "$data"; mkdir -p "$data"
    shift
    # The first frame is timed from here, the launch.
    RIVERPOP_LAUNCHED_MS=$(date +%s%3N) RIVERPOP_WINDOW_STATS=$work/stats.json \
        "$bin" --size "${W}x${H}" --data-dir "$data" "$@" \
        >/dev/null 2>"$work/err" &
    pid=$!
}
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
measure() {  # seconds -> CPU seconds per second
    c0=$(cpu "$pid"); sleep "$1"; c1=$(cpu "$pid")
    awk "BEGIN{printf \"%.5f\", ($c1 - $c0) / $tck / $1}"
}
row() { printf '{"name": "%s", "size": "%s", "value": %s, "unit": "%s", "goal": "%s", "ok": %s}\n' "$@"; }

