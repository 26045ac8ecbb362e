# Install rules and a Debian package (CPack) for the game. As on Debian, the binary goes
# to games/ and its data to share/games/riverpop; the binary finds its assets relative to
# where it is installed, so any prefix works. Icons at the usual sizes are made from our
# own SVG art by rsvg-convert (librsvg2-bin). `cpack -G DEB` in the build tree makes the
# package; scripts/package-test.sh builds, installs and runs it.
include(GNUInstallDirs)
set(RIVERPOP_INSTALL_BINDIR "games" CACHE STRING "Where the riverpop binary is installed")
set(RIVERPOP_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/games/riverpop" CACHE STRING
  "Where the game's data (assets/) is installed")
set(RIVERPOP_PACKAGE_PREFIX "/usr")
set(RIVERPOP_INSTALLED_BINARY "${RIVERPOP_PACKAGE_PREFIX}/${RIVERPOP_INSTALL_BINDIR}/riverpop")
set(RIVERPOP_INSTALLED_ASSETS "${RIVERPOP_PACKAGE_PREFIX}/${RIVERPOP_INSTALL_DATADIR}/assets")
set(RIVERPOP_APP_ID "io.github.riverpop.riverpop")

# riverpop-window sits beside riverpop, which hands it the window.
install(TARGETS riverpop riverpop-window RUNTIME DESTINATION "${RIVERPOP_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${RIVERPOP_INSTALL_DATADIR}/assets")

set(pkg "${CMAKE_BINARY_DIR}/packaging")
configure_file("${CMAKE_SOURCE_DIR}/packaging/riverpop.desktop.in" "${pkg}/riverpop.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/${RIVERPOP_APP_ID}.metainfo.xml.in"
  "${pkg}/${RIVERPOP_APP_ID}.metainfo.xml" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/riverpop.6" "${pkg}/riverpop.6" @ONLY)
install(FILES "${pkg}/riverpop.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${pkg}/${RIVERPOP_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The man page, compressed as Debian wants it (no name or time inside, so it is the same
# on every build).
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT "${pkg}/riverpop.6.gz"
    COMMAND "${GZIP_PROGRAM}" -9nc "${pkg}/riverpop.6" > "${pkg}/riverpop.6.gz"
    DEPENDS "${pkg}/riverpop.6" VERBATIM)
  set(man "${pkg}/riverpop.6.gz")
else()
  set(man "${pkg}/riverpop.6")
endif()
install(FILES "${man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

set(icon_svg "${CMAKE_SOURCE_DIR}/assets/sprites/game_icon.svg")
install(FILES "${icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME riverpop.svg)
find_program(RSVG_CONVERT rsvg-convert)
set(icons)
if(RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(png "${pkg}/icons/${size}/riverpop.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${pkg}/icons/${size}"
      COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${icon_svg}"
      DEPENDS "${icon_svg}" VERBATIM)
    list(APPEND icons "${png}")
    install(FILES "${png}"
      DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
else()
  message(STATUS "rsvg-convert not found (librsvg2-bin): only the scalable icon is installed")
endif()
add_custom_target(riverpop_package_files ALL DEPENDS ${icons} ${man})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "riverpop")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Riverpop")
set(CPACK_PACKAGE_CONTACT "Riverpop maintainers <maintainers@riverpop.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bubble shooter on a river bank")
set(CPACK_PACKAGE_DESCRIPTION
  "An otter on the river bank throws coloured bubbles at a board of bubbles; groups of three or more pop, and bubbles left hanging fall into the pots. Each level has its goal: clear the top row, free the chicken or collect the animals.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${RIVERPOP_PACKAGE_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the binary links are found by dpkg-shlibdeps; the font is read from the
# system at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
