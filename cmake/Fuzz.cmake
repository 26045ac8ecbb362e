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

  function(riverpop_fuzz_target name source library)
    add_executable(${name} "${CMAKE_SOURCE_DIR}/fuzz/${source}")
    target_link_libraries(${name} PRIVATE ${library} riverpop_svg_headless)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    riverpop_warnings(${name})
  endfunction()
  # Made once the libraries they link exist.
  function(riverpop_fuzz_targets)
    riverpop_fuzz_target(riverpop_fuzz_level LevelFuzz.cpp riverpop_game)
    riverpop_fuzz_target(riverpop_fuzz_store StoreFuzz.cpp riverpop_engine)
    add_custom_target(riverpop_fuzz DEPENDS riverpop_fuzz_level riverpop_fuzz_store)
  endfunction()
  cmake_language(DEFER CALL riverpop_fuzz_targets)
endif()
