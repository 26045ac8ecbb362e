# The browser build's libraries and page. scripts/web.sh builds the libraries into
# RIVERPOP_WEB_PREFIX from Debian's source packages and the sprite tool natively, then
# configures this tree with emscripten's toolchain.
set(RIVERPOP_WEB_PREFIX "" CACHE PATH "Prefix holding the browser builds of the libraries")
set(RIVERPOP_SPRITE_TOOL "" CACHE FILEPATH "The native riverpop-sprites program")
# Sprites are rasterised at this many times their size in reference pixels: sharp up to a
# canvas of 1.5 x 1080 x 1920 device pixels, a phone's full screen.
set(RIVERPOP_SPRITE_SCALE 1.5)
if(NOT RIVERPOP_WEB_PREFIX OR NOT EXISTS "${RIVERPOP_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser build needs its libraries: run scripts/web.sh, which builds "
    "them and sets RIVERPOP_WEB_PREFIX.")
endif()
if(NOT RIVERPOP_SPRITE_TOOL OR NOT EXISTS "${RIVERPOP_SPRITE_TOOL}")
  message(FATAL_ERROR "The browser build needs the native riverpop-sprites program "
    "(RIVERPOP_SPRITE_TOOL); scripts/web.sh builds it.")
endif()

# Debian's emscripten runs node scripts that need its acorn, whoever calls the build.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)

# The game throws (bad level files, bad command lines) and catches.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(riverpop_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set(libs)
  foreach(name ${ARGN})
    list(APPEND libs "${RIVERPOP_WEB_PREFIX}/lib/lib${name}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${RIVERPOP_WEB_PREFIX}/include")
endfunction()
riverpop_web_library(PkgConfig::SDL2 SDL2_ttf freetype SDL2_image SDL2)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  "${RIVERPOP_WEB_PREFIX}/include/SDL2")
riverpop_web_library(PkgConfig::SQLITE sqlite3)
riverpop_web_library(box2d::box2d box2d)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${RIVERPOP_WEB_PREFIX}/include")

# The page: index.html, index.js, index.wasm and index.data (levels, sprites, fonts) in
# the build's web/ folder.
function(riverpop_web_page)
  set(page "${CMAKE_BINARY_DIR}/web")
  set(sprites "${CMAKE_BINARY_DIR}/web-sprites")
  file(GLOB svgs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/sprites/*.svg")
  file(GLOB levels CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/Levels/*.txt")
  add_custom_command(OUTPUT "${sprites}.stamp"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${sprites}"
    COMMAND "${RIVERPOP_SPRITE_TOOL}" "${CMAKE_SOURCE_DIR}/assets" "${sprites}"
      ${RIVERPOP_SPRITE_SCALE}
    COMMAND "${CMAKE_COMMAND}" -E touch "${sprites}.stamp"
    DEPENDS ${svgs} "${RIVERPOP_SPRITE_TOOL}"
    COMMENT "Rasterising the sprites for the page")
  add_custom_target(riverpop_web_sprites DEPENDS "${sprites}.stamp")

  set(fonts /usr/share/fonts/truetype/dejavu)
  set(shell "${CMAKE_SOURCE_DIR}/web/shell.html")
  set(prejs "${CMAKE_SOURCE_DIR}/web/pre.js")
  add_executable(riverpop-web "${CMAKE_SOURCE_DIR}/src/app/main.cpp")
  target_link_libraries(riverpop-web PRIVATE riverpop_window_commands riverpop_window_app
    riverpop_svg)
  riverpop_warnings(riverpop-web)
  add_dependencies(riverpop-web riverpop_web_sprites)
  set_target_properties(riverpop-web PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY "${page}"
    LINK_DEPENDS "${shell};${prejs};${sprites}.stamp;${levels}")
  target_link_options(riverpop-web PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMINIFY_HTML=0 -sEXIT_RUNTIME=0 -lidbfs.js
    "-sEXPORTED_FUNCTIONS=_main,_riverpop_query,_riverpop_shot,_riverpop_click"
    "-sEXPORTED_RUNTIME_METHODS=ccall,FS"
    "--shell-file=${shell}" "--pre-js=${prejs}"
    "--preload-file=${CMAKE_SOURCE_DIR}/assets/Levels@/assets/Levels"
    "--preload-file=${CMAKE_SOURCE_DIR}/tests/fixtures/levels/board/full@/bench/full"
    "--preload-file=${sprites}@/assets/sprites"
    "--preload-file=${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "--preload-file=${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
endfunction()
