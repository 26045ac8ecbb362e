#!/usr/bin/env bash
# Builds Riverpop for the browser with Debian's emscripten and serves it on a local port.
#
#   scripts/web.sh                 install what is missing, build, serve on 127.0.0.1:8080
#   scripts/web.sh --port 9000     another port
#   scripts/web.sh --build-only    build, do not serve (the browser test uses this)
#
# The libraries (SDL2, SDL2_image with its own PNG reader, SDL2_ttf with FreeType, Box2D,
# SQLite) are built once from Debian's source packages into build-web/deps/prefix; later
# runs rebuild only the game. Sprites are rasterised to PNG by a native build, since
# librsvg does not build for the browser. RIVERPOP_JOBS caps the parallelism,
# RIVERPOP_NATIVE_BUILD names a native build tree whose sprite tool can be used (CI passes
# the test build), RIVERPOP_WEB_BUILD the build folder (default build-web).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIVERPOP_WEB_BUILD:-$here/build-web}"
jobs="${RIVERPOP_JOBS:-$(nproc)}"
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done
mkdir -p "$build"
build="$(cd "$build" && pwd)"
deps="$build/deps"
prefix="$deps/prefix"
log="$build/logs"
mkdir -p "$deps/src" "$deps/b" "$prefix" "$log"

# Debian's emscripten needs node-acorn from here.
export NODE_PATH=/usr/share/nodejs
# Each step's output goes to a log of its own; on failure its end is shown.
step() {
  local name="$1"; shift
  local started=$SECONDS
  if ! "$@" >"$log/$name.log" 2>&1; then
    echo "web.sh: $name failed; the end of $log/$name.log:" >&2
    tail -n 40 "$log/$name.log" >&2
    exit 1
  fi
  echo "web.sh: $name ($((SECONDS - started)) s)"
}

# --- What the build needs from Debian -------------------------------------------------
"$here/scripts/install-missing.sh" web.sh emscripten tcl dpkg-dev cmake ninja-build python3 \
  fonts-dejavu-core

# --- The sprites, rasterised natively -------------------------------------------------
native="${RIVERPOP_NATIVE_BUILD:-}"
if [ -z "$native" ] || [ ! -f "$native/build.ninja" ]; then
  native="$build/native"
  step native-configure "$here/scripts/setup.sh" "$native" -DCMAKE_BUILD_TYPE=Release \
    -DRIVERPOP_TESTS=OFF -DRIVERPOP_BENCH=OFF
fi
step native-sprite-tool ninja -C "$native" -j"$jobs" riverpop-sprites

# --- The libraries, from Debian's source packages -------------------------------------
# A private apt configuration adds the source lines for the archive this machine uses;
# /etc/apt stays as it is.
fetch_sources() {
  local apt="$deps/apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  : > "$apt/sources.list.d/src.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >> "$apt/sources.list.d/src.sources" \
      && echo >> "$apt/sources.list.d/src.sources"
  done
  : > "$apt/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt/sources.list" || true
  fi
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${opts[@]}" update
  cd "$deps/src"
  apt-get "${opts[@]}" source --download-only libsdl2 libsdl2-image libsdl2-ttf freetype box2d sqlite3
  for dsc in *.dsc; do
    dpkg-source --no-check -x "$dsc"
  done
}
if [ ! -f "$deps/src/.fetched" ]; then
  rm -rf "$deps/src"; mkdir -p "$deps/src"
  step fetch-sources fetch_sources
  touch "$deps/src/.fetched"
fi
srcdir() { find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1" | head -n 1; }

# Each library once: configured with emscripten's CMake toolchain, installed as static
# libraries into the prefix. A stamp marks it done.
cmake_dep() {
  local name="$1" source="$2"; shift 2
  [ -f "$deps/b/$name.done" ] && return 0
  rm -rf "$deps/b/$name"
  step "$name-configure" emcmake cmake -S "$source" -B "$deps/b/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  step "$name-build" ninja -C "$deps/b/$name" -j"$jobs" install
  touch "$deps/b/$name.done"
}

# SDL2's configure checks link a program each, which is slow under emscripten; their
# answers for this toolchain are known and handed in (cmake/web/sdl2-checks.cmake).
cmake_dep sdl2 "$(srcdir 'libsdl2-2*')" -C "$here/cmake/web/sdl2-checks.cmake" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_dep freetype "$(srcdir 'freetype-2*')" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_dep sdl2-ttf "$(srcdir 'libsdl2-ttf-2*')" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF
# The stb backend reads PNG without libpng; the config still asks for these targets.
cmake_dep sdl2-image "$(srcdir 'libsdl2-image-2*')" -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF
cmake_dep box2d "$(srcdir 'box2d-2*')" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF

# SQLite: the one-file amalgamation, made natively by its own build, compiled by emcc.
if [ ! -f "$deps/b/sqlite.done" ]; then
  sqlite_amalgamation() {
    local src b="$deps/b/sqlite"
    src="$(srcdir 'sqlite3-3*')"
    rm -rf "$b"; mkdir -p "$b"; cd "$b"
    "$src/configure" --disable-tcl
    make sqlite3.c
    emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
      -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
    mkdir -p "$prefix/include"
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
  }
  step sqlite sqlite_amalgamation
  touch "$deps/b/sqlite.done"
fi

# JSON is header-only: its headers alone, without the system's include folder.
mkdir -p "$prefix/include"
[ -e "$prefix/include/nlohmann" ] || ln -s /usr/include/nlohmann "$prefix/include/nlohmann"

# --- The game -------------------------------------------------------------------------
game="$build/game"
if [ ! -f "$game/build.ninja" ]; then
  step game-configure emcmake cmake -S "$here" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DRIVERPOP_WEB_PREFIX="$prefix" -DRIVERPOP_SPRITE_TOOL="$native/riverpop-sprites" \
    -DRIVERPOP_TESTS=OFF -DRIVERPOP_BENCH=OFF
fi
step game-build ninja -C "$game" -j"$jobs" riverpop-web
page="$game/web"
echo "web.sh: the page is in $page"

if [ "$serve" -eq 1 ]; then
  echo "web.sh: serving Riverpop at http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page"
fi
