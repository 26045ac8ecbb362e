#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures a
# build directory. Usage: scripts/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
          librsvg2-dev libbox2d-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev fonts-dejavu-core clang-format
          clang libclang-rt-dev librsvg2-bin appstream dpkg-dev file desktop-file-utils)
"$here/scripts/install-missing.sh" riverpop "${packages[@]}"

# Configure when the folder is new or the options differ from those it was configured
# with; the cache is then started afresh so an option left out no longer applies.
# A build tool or compiler that has gone since (another install of it) counts as changed.
stamp="$build/.setup-options"
options="$(printf '%s\n' "$@")"
gone=no
for tool in CMAKE_MAKE_PROGRAM:FILEPATH CMAKE_CXX_COMPILER:FILEPATH CMAKE_C_COMPILER:FILEPATH; do
  cached="$(sed -n "s|^$tool=||p" "$build/CMakeCache.txt" 2>/dev/null || true)"
  if [ -n "$cached" ] && [ ! -x "$cached" ]; then gone=yes; fi
done
if [ ! -f "$build/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$options" ] ||
   [ "$gone" = yes ]; then
  if [ -f "$build/CMakeCache.txt" ]; then
    echo "riverpop: configuring $build again (options or tools changed, or build files missing)"
    rm -f "$build/CMakeCache.txt" "$stamp"
  fi
  cmake -S "$here" -B "$build" -G Ninja "$@"
  printf '%s' "$options" > "$stamp"
fi
