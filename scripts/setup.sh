#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures a
# build directory. Usage: scripts/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
          librsvg2-dev libbox2d-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev fonts-dejavu-core clang-format
          clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "riverpop: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Configure when the folder is new or the options differ from those it was configured
# with; the cache is then started afresh so an option left out no longer applies.
stamp="$build/.setup-options"
options="$(printf '%s\n' "$@")"
if [ ! -f "$build/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$options" ]; then
  if [ -f "$build/CMakeCache.txt" ]; then
    echo "riverpop: configuring $build again (options changed or build files missing)"
    rm -f "$build/CMakeCache.txt" "$stamp"
  fi
  cmake -S "$here" -B "$build" -G Ninja "$@"
  printf '%s' "$options" > "$stamp"
fi
