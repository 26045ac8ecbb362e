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

packages=(chromium python3-websockets)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-test: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Other installs may hold dpkg's lock for a while: wait for it. The package lists are
  # fetched again only when they do not know a package yet.
  install=("${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600
           --no-install-recommends "${missing[@]}")
  if ! "${install[@]}"; then
    "${sudo_cmd[@]}" apt-get update -qq
    "${install[@]}"
  fi
fi

"$here/scripts/web.sh" --build-only
ninja -C "$native" -j"${RIVERPOP_JOBS:-$(nproc)}" riverpop > "$web/logs/native-riverpop.log" 2>&1 ||
  { tail -n 40 "$web/logs/native-riverpop.log" >&2; exit 1; }
# The native player runs without a display.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec /usr/bin/python3 "$here/tests/web/browser_test.py" --page "$web/game/web" \
  --native "$RIVERPOP_NATIVE_BUILD/riverpop" --out "$web/test" "$@"
