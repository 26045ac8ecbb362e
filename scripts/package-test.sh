#!/usr/bin/env bash
# Builds the Debian package in a Release tree of its own (build-package/, or
# $RIVERPOP_PACKAGE_BUILD), checks its metadata, installs it on this machine with apt
# (which also proves its dependencies resolve), runs the installed game from outside the
# source tree (--version, levels check, a sim, a screenshot) and removes it again. Needs root (or
# sudo). Runs one at a time on a machine: others wait for the lock.
#
#   scripts/package-test.sh [--keep]     --keep leaves the package installed
# JOBS=N limits the build's parallel jobs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIVERPOP_PACKAGE_BUILD:-$here/build-package}"
keep=no
[ "${1:-}" = "--keep" ] && keep=yes

"$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DRIVERPOP_TESTS=OFF \
  -DRIVERPOP_BENCH=OFF
ninja -C "$build" ${JOBS:+-j "$JOBS"} > "$build/package-build.log" 2>&1 ||
  { tail -30 "$build/package-build.log" >&2; exit 1; }
rm -f "$build"/riverpop_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb="$(ls "$build"/riverpop_*.deb)"
echo "package: $(basename "$deb")"

fail() { echo "package-test: $*" >&2; exit 1; }
fields="$(dpkg-deb --field "$deb" Package Version Section Depends)"
grep -q '^Section: games$' <<<"$fields" || fail "section is not games"
for dep in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 librsvg2-2 libsqlite3-0 \
           libbox2d2 fonts-dejavu-core; do
  grep -q "^Depends:.*\b$dep\b" <<<"$fields" || fail "Depends lacks $dep: $fields"
done
contents="$(dpkg-deb --contents "$deb")"
for f in ./usr/games/riverpop ./usr/games/riverpop-window ./usr/share/games/riverpop/assets/Levels/1.txt \
         ./usr/share/applications/riverpop.desktop \
         ./usr/share/metainfo/io.github.riverpop.riverpop.metainfo.xml \
         ./usr/share/man/man6/riverpop.6.gz ./usr/share/icons/hicolor/scalable/apps/riverpop.svg; do
  grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
for size in 16 22 24 32 48 64 128 256 512; do
  grep -q " ./usr/share/icons/hicolor/${size}x${size}/apps/riverpop.png\$" <<<"$contents" ||
    fail "no ${size}x${size} icon"
done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
lock=/var/lock/riverpop-package-test.lock
[ -w /var/lock ] || lock="${TMPDIR:-/tmp}/riverpop-package-test.lock"
exec 9> "$lock"
flock 9
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends --reinstall \
  "$deb" > "$build/install.log" 2>&1 || { cat "$build/install.log" >&2; fail "install failed"; }
scratch="$(mktemp -d)"
cleanup() {
  rm -rf "$scratch"
  if [ "$keep" = no ]; then
    "${sudo_cmd[@]}" apt-get remove -y -qq -o DPkg::Lock::Timeout=600 riverpop \
      > "$build/remove.log" 2>&1 || cat "$build/remove.log" >&2
  fi
}
trap cleanup EXIT

appstreamcli validate --no-net /usr/share/metainfo/io.github.riverpop.riverpop.metainfo.xml \
  > "$build/appstream.log" 2>&1 || { cat "$build/appstream.log" >&2; fail "metadata rejected"; }
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate /usr/share/applications/riverpop.desktop || fail "desktop file rejected"
fi
man -l /usr/share/man/man6/riverpop.6.gz > /dev/null 2>&1 ||
  zcat /usr/share/man/man6/riverpop.6.gz | grep -q '^\.TH RIVERPOP 6' || fail "no man page"

# From outside the source tree, with a home and a profile of its own.
cd "$scratch"
mkdir home
export HOME="$scratch/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
game=/usr/games/riverpop
version="$("$game" --version)"
grep -q "$(dpkg-deb --field "$deb" Version)" <<<"$version" || fail "--version says: $version"
"$game" levels check > check.out 2> check.err || { cat check.out check.err >&2; fail "levels check"; }
grep -q "in /usr/share/games/riverpop/assets/Levels, no problems" check.err ||
  fail "levels check did not read the installed levels: $(cat check.err)"
"$game" sim --level 1 --autoplay --data-dir "$scratch/profile" > sim.json ||
  fail "sim failed"
python3 - sim.json <<'EOF' || fail "sim printed no result"
import json, sys
result = json.load(open(sys.argv[1]))
assert result["level"] == 1 and result["shots"] > 0, result
EOF
# The window's program draws a picture from the installed sprites.
"$game" screenshot --level 1 --size 270x480 --out "$scratch/shot.png" 2> shot.err ||
  { cat shot.err >&2; fail "screenshot failed"; }
[ -s "$scratch/shot.png" ] || fail "screenshot wrote nothing"
echo "package-test: installed $(basename "$deb"); --version, levels check, a sim and a screenshot ran from $scratch"
