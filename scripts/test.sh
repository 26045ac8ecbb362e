#!/usr/bin/env bash
# Sets everything up, checks the formatting, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, then a minute of each fuzz target, then
# builds the Debian package, installs it, runs the installed game and removes it again.
# Fails when a test fails, a fuzz target finds a crash, the package test fails or a file
# is not formatted.
set -euo pipefail
# RIVERPOP_JOBS caps build and test parallelism on a shared machine.
jobs="${RIVERPOP_JOBS:-$(nproc)}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-test"
"$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVERPOP_SANITIZE=ON -DRIVERPOP_BENCH=OFF
"$here/scripts/check-layers.sh" "$here"
format=0
"$here/scripts/check-format.sh" 2>"$build/format-check.txt" || format=1
cat "$build/format-check.txt" >&2
ninja -C "$build" -j"$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
tests=0
ctest --output-on-failure -j"$jobs" --timeout 600 || tests=$?
# A minute of each fuzz target (clang, in a build tree of its own).
fuzz=0
JOBS="$jobs" "$here/scripts/fuzz.sh" 60 || fuzz=$?
# The package as a player installs it (needs root or sudo to install).
package=0
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  JOBS="$jobs" "$here/scripts/package-test.sh" || package=$?
else
  echo "riverpop: the package test needs root or sudo; skipped" >&2
fi
if [ "$format" -ne 0 ]; then
  cat "$build/format-check.txt" >&2
  exit 1
fi
[ "$tests" -ne 0 ] && exit "$tests"
[ "$fuzz" -ne 0 ] && exit "$fuzz"
exit "$package"
