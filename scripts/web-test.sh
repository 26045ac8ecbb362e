#!/usr/bin/env bash
# The browser test: builds the page (scripts/web.sh --build-only), then plays it in
# headless Chromium (tests/web/browser_test.py), installing Chromium when missing. Uses the
# native build in RIVERPOP_NATIVE_BUILD (default build-test, which scripts/test.sh leaves,
# else one of its own) for the sprite tool and the built-in player's throws; with
# --figures FILE it also measures the download, the first frame and the frame time.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
web="${RIVERPOP_WEB_BUILD:-$here/build-web}"
export RIVERPOP_WEB_BUILD="$web"
native="${RIVERPOP_NATIVE_BUILD:-$here/build-test}"
# Without the test build, the native tree web.sh makes for its sprite tool.
[ -f "$native/build.ninja" ] || native="$web/native"
export RIVERPOP_NATIVE_BUILD="$native"

"$here/scripts/install-missing.sh" web-test chromium python3-websockets

"$here/scripts/web.sh" --build-only
ninja -C "$native" -j"${RIVERPOP_JOBS:-$(nproc)}" riverpop > "$web/logs/native-riverpop.log" 2>&1 ||
  { tail -n 40 "$web/logs/native-riverpop.log" >&2; exit 1; }
# The native player runs without a display.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec /usr/bin/python3 "$here/tests/web/browser_test.py" --page "$web/game/web" \
  --native "$RIVERPOP_NATIVE_BUILD/riverpop" --out "$web/test" "$@"
