# libFuzzer targets for the level reader (with the checker) and the store's loader. They
# need clang: configure a build tree of their own with CXX=clang++ and RIVERPOP_FUZZ=ON
# (scripts/fuzz.sh does) and build `riverpop_fuzz`, which builds only what the targets
# need. Included before the libraries are defined, so that they are checked too.
option(RIVERPOP_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(RIVERPOP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "RIVERPOP_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  if(RIVERPOP_SANITIZE)
    message(FATAL_ERROR "RIVERPOP_FUZZ brings its own sanitizers; leave RIVERPOP_SANITIZE off")
  endif()
  # Everything of ours is checked for memory errors and undefined behaviour.
  set(RIVERPOP_FUZZ_SANITIZERS "address,undefined,float-cast-overflow")
  add_compile_options(-fsanitize=${RIVERPOP_FUZZ_SANITIZERS} -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${RIVERPOP_FUZZ_SANITIZERS})

  # Coverage, which steers the fuzzer, goes to the code under test only: clang 14 fails
  # to add its counters to coroutine code when the undefined-behaviour checks are on
  # ("Cannot represent a difference across sections"), and the rest is not fuzzed.
  set(RIVERPOP_FUZZED_SOURCES
    src/level/LevelReader.cpp src/level/LevelCheck.cpp src/level/LevelData.cpp
    src/level/GameTypes.cpp src/engine/Store.cpp src/engine/Resources.cpp)
  list(TRANSFORM RIVERPOP_FUZZED_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")
  set_source_files_properties(${RIVERPOP_FUZZED_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-fsanitize=fuzzer-no-link")

  # Each target is built from the sources it runs and no more: the rest of the game is
  # never fuzzed, and compiling all of it with clang and the sanitizers only costs time.
  # A link error here means a fuzzed file has come to need another: add it to the list.
  set(RIVERPOP_FUZZ_LEVEL_SOURCES src/level/LevelReader.cpp src/level/LevelCheck.cpp
    src/level/LevelData.cpp src/level/GameTypes.cpp src/level/JsonText.cpp
    src/engine/Resources.cpp src/engine/Random.cpp src/engine/detail/SvgSize.cpp)
  set(RIVERPOP_FUZZ_STORE_SOURCES src/engine/Store.cpp)
  function(riverpop_fuzz_target name source)
    list(TRANSFORM ARGN PREPEND "${CMAKE_SOURCE_DIR}/")
    set(entry "${CMAKE_SOURCE_DIR}/fuzz/${source}")
    set_source_files_properties("${entry}" PROPERTIES COMPILE_OPTIONS "-fsanitize=fuzzer")
    add_executable(${name} "${entry}" ${ARGN})
    target_include_directories(${name} PRIVATE "${CMAKE_BINARY_DIR}/layers/engine"
      "${CMAKE_BINARY_DIR}/layers/game")
    target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json PkgConfig::SQLITE)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    riverpop_warnings(${name})
  endfunction()
  riverpop_fuzz_target(riverpop_fuzz_level LevelFuzz.cpp ${RIVERPOP_FUZZ_LEVEL_SOURCES})
  riverpop_fuzz_target(riverpop_fuzz_store StoreFuzz.cpp ${RIVERPOP_FUZZ_STORE_SOURCES})
  add_custom_target(riverpop_fuzz DEPENDS riverpop_fuzz_level riverpop_fuzz_store)
endif()
