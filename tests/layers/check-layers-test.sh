#!/usr/bin/env bash
# scripts/check-layers.sh on small made-up trees: each wrong include fails with its rule,
# the allowed ones pass.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bad=0

# expect FILE INCLUDE pass|"message part"
expect() {
    local file="$1" include="$2" want="$3"
    local tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/src/engine/detail" "$tree/src/level" "$tree/src/scenes" "$tree/src/app"
    printf '#pragma once\n#include <vector>\n#include "engine/Math.h"\n' >"$tree/src/engine/Scene.h"
    mkdir -p "$(dirname "$tree/$file")"
    printf '#include "engine/Scene.h"\n  #  include %s\nint x;\n' "$include" >>"$tree/$file"
    local out rc=0
    out="$("$check" "$tree" 2>&1)" || rc=$?
    if [ "$want" = pass ]; then
        [ "$rc" -eq 0 ] && return
        echo "FAIL: $file with $include should pass, got ($rc): $out"
    else
        [ "$rc" -ne 0 ] && grep -qF "$file:2: " <<<"$out" && grep -qF "$want" <<<"$out" && return
        echo "FAIL: $file with $include should fail with '$want' at line 2, got ($rc): $out"
    fi
    bad=$((bad + 1))
}

expect src/engine/Scene.cpp '"level/GamePlay.h"' "the engine knows no game"
expect src/engine/Scene.cpp '"scenes/Layout.h"' "the engine knows no game"
expect src/engine/SdlWindow.cpp '"progress/InitScript.h"' "the engine knows no game"
expect src/engine/Scene.cpp '<SDL.h>' "platform calls belong in the SDL backend"
expect src/engine/Sprite.cpp '<librsvg/rsvg.h>' "platform calls belong in the SDL backend"
expect src/engine/Scene.cpp '"engine/SdlRenderer.h"' "SDL backend header"
expect src/engine/SdlRenderer.cpp '<SDL.h>' pass
expect src/engine/detail/SvgRaster.cpp '<librsvg/rsvg.h>' pass
expect src/level/GamePlay.cpp '<SDL2/SDL.h>' "game code includes <SDL2/SDL.h>"
expect src/extras/Bug.h '<cairo.h>' "game code includes <cairo.h>"
expect src/bubbles/ball.cpp '"engine/SdlWindow.h"' "SDL backend header"
expect src/progress/Hint.cpp '"engine/detail/SvgRaster.h"' "engine internal"
expect src/level/GamePlay.cpp '"scenes/GameScene.h"' "the scenes sit above it"
expect src/level/GamePlay.cpp '"app/App.h"' "the app sits above it"
expect src/scenes/GameScene.cpp '"scenes/Layout.h"' pass
expect src/scenes/GameScene.cpp '<SDL.h>' "game code includes <SDL.h>"
expect src/scenes/GameScene.cpp '"app/SimRunner.h"' "the app sits above it"
expect src/app/PlayCommand.cpp '<SDL.h>' pass
expect src/app/PlayCommand.cpp '"engine/detail/SvgRaster.h"' "engine internal"
expect src/level/GamePlay.cpp '"../scenes/GameScene.h"' "steps out with ../"
expect src/engine/Scene.cpp '"engine/../level/LevelData.h"' "steps out with ../"
expect src/level/GamePlay.cpp '"engine/Scene.h"' pass

if [ "$bad" -gt 0 ]; then
    echo "$bad case(s) of check-layers went wrong"
    exit 1
fi
echo "check-layers: every case behaved"
