#!/usr/bin/env bash
# Fails, naming the file and line, when a source file includes across the layers:
#   engine core  -> no game, scenes or app header; no SDL, librsvg, cairo or glib header;
#                   not the SDL backend's headers
#   SDL backend  -> no game, scenes or app header
#   game         -> (src/level, bubbles, extras, progress) no scenes or app header, no
#                   platform header, no engine/detail/ or SDL backend header
#   scenes       -> as the game, but its own headers
#   app          -> no engine/detail/ header
# and everywhere: no "../" include, which would step around the include paths.
# The build's include paths already refuse most of these; this names the rule broken and
# catches the spellings include paths cannot (<SDL2/SDL.h>, relative escapes).
# Usage: scripts/check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
[ -d "$root/src" ] || { echo "check-layers: no src/ folder in $root" >&2; exit 2; }
cd "$root"

find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk '
function fail(why) {
    printf "%s:%d: %s\n", FILENAME, FNR, why > "/dev/stderr"
    failures++
}
FNR == 1 {
    folder = FILENAME
    sub(/^src\//, "", folder)
    sub(/\/.*/, "", folder)
    # Keep in step with SDL_BACKEND_SOURCES in CMakeLists.txt.
    backend = FILENAME ~ /^src\/engine\/(Sdl[^\/]*|Screenshot|MainLoop)\.(h|cpp)$/
    # The platform files of the core: sprite decoding behind engine/detail/SvgRaster.h
    # (librsvg on the desktop, the rasterised PNGs in the browser).
    svgPlatform = FILENAME == "src/engine/detail/SvgRaster.cpp" ||
                  FILENAME == "src/engine/detail/PngRaster.cpp"
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
    sub(/[>"].*/, "", target)
    platform = target ~ /^(SDL|SDL2\/|librsvg\/|cairo|glib|gio\/|emscripten)/
    gameHeader = target ~ /^(level|bubbles|extras|progress)\//
    backendHeader = target ~ /^engine\/(Sdl[^\/]*|Screenshot|MainLoop)\.h$/
    if (target ~ /(^|\/)\.\.\//)
        fail("\"" target "\" steps out with ../; include it by its layer path")
    if (folder == "engine") {
        if (gameHeader || target ~ /^(scenes|app)\//)
            fail("the engine includes " target "; the engine knows no game")
        else if (!backend && !svgPlatform && platform)
            fail("the engine core includes <" target ">; platform calls belong in the SDL backend")
        else if (!backend && backendHeader)
            fail("the engine core includes the SDL backend header " target)
    } else if (folder ~ /^(level|bubbles|extras|progress|scenes)$/) {
        if (platform)
            fail("game code includes <" target ">; only the engine backends and the app see the platform")
        else if (backendHeader)
            fail("game code includes the SDL backend header " target "; the app wires the backend")
        else if (target ~ /^engine\/detail\//)
            fail("game code includes the engine internal " target)
        else if (target ~ /^app\//)
            fail("game code includes " target "; the app sits above it")
        else if (folder != "scenes" && target ~ /^scenes\//)
            fail("game code includes " target "; the scenes sit above it")
    } else if (folder == "app") {
        if (target ~ /^engine\/detail\//)
            fail("the app includes the engine internal " target)
    }
}
END {
    if (failures > 0) {
        printf "check-layers: %d include(s) cross the layers (see above)\n", failures > "/dev/stderr"
        exit 1
    }
}'
echo "check-layers: every include keeps to its layer"
