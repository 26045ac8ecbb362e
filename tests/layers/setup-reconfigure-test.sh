#!/usr/bin/env bash
# scripts/setup.sh configures a build folder once, again only when its options change, and
# then from a fresh cache. A stand-in cmake records each call.
set -euo pipefail
setup="$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
# Finds -B DIR, notes the call and whether a cache was there, and writes what cmake would.
while [ $# -gt 0 ]; do [ "$1" = -B ] && build="$2"; shift; done
mkdir -p "$build"
if [ -f "$build/CMakeCache.txt" ]; then echo kept >>"$build/calls"; else echo fresh >>"$build/calls"; fi
touch "$build/build.ninja" "$build/CMakeCache.txt"
FAKE
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH"
build="$work/build"
bad=0
expect_calls() {
    local want="$1" why="$2" got
    got="$(tr '\n' ' ' <"$build/calls" 2>/dev/null || true)"
    if [ "$got" != "$want" ]; then
        echo "FAIL: $why: cmake calls '$got', expected '$want'"
        bad=$((bad + 1))
    fi
}

"$setup" "$build" -DA=1 -DB=2 >/dev/null
expect_calls "fresh " "a new folder is configured"
"$setup" "$build" -DA=1 -DB=2 >/dev/null
expect_calls "fresh " "the same options configure nothing"
"$setup" "$build" -DA=1 -DB=3 >/dev/null
expect_calls "fresh fresh " "a changed option configures again from a fresh cache"
"$setup" "$build" -DA=1 >/dev/null
expect_calls "fresh fresh fresh " "a dropped option configures again"
"$setup" "$build" -DA=1 >/dev/null
expect_calls "fresh fresh fresh " "and then stays"
rm "$build/build.ninja"
"$setup" "$build" -DA=1 >/dev/null
expect_calls "fresh fresh fresh fresh " "a folder without build files is configured"

if [ "$bad" -gt 0 ]; then
    echo "$bad case(s) of setup.sh went wrong"
    exit 1
fi
echo "setup.sh: configures exactly when its options change"
