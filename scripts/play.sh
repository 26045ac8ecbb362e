#!/usr/bin/env bash
# Sets everything up, builds and starts the game. Extra arguments go to riverpop.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release -DRIVERPOP_TESTS=OFF -DRIVERPOP_BENCH=OFF
ninja -C "$here/build" riverpop
exec "$here/build/riverpop" "$@"
