# Installing and packaging: `cmake --install build --prefix P` and CPack.
#
#   P/bin/quarrymoth
#   P/share/quarrymoth/data/                 the generated pictures and soundtrack
#   P/share/applications/quarrymoth.desktop
#   P/share/icons/hicolor/<n>x<n>/apps/quarrymoth.png
#   P/share/man/man6/quarrymoth.6.gz
#   P/share/doc/quarrymoth/README.md, copyright (the licence), changelog.gz
#
# The program looks for data/ next to itself, then in ../share/quarrymoth/
# (src/platform/data_dir.h), so the installed tree works wherever it is moved:
# the folders are fixed here, not taken from GNUInstallDirs.
#
# `cpack -G DEB` (from the build folder) makes a Debian 12 package installing
# under /usr, `cpack -G TGZ` a relocatable tarball; `cmake --build build
# --target package` or scripts/package make both into build/packages/.
#
# Included from the top-level CMakeLists after the tool fragments (it installs
# the data and the icons they generate).

# The icons are installed with the program, so building it paints them.
add_dependencies(quarrymoth icons)

# A placeholder address (.invalid never resolves) until the project has one.
set(CPACK_PACKAGE_CONTACT "The Quarrymoth developers <developers@quarrymoth.invalid>")

# The show's length in the texts made here, from the soundtrack's constants
# beside the script (src/show/frame_plan.h): patterns of 16 beats at the
# tempo, in whole seconds, as the program's --help gives it.
set(SHOW_CONSTANTS ${CMAKE_SOURCE_DIR}/src/show/frame_plan.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SHOW_CONSTANTS})
file(STRINGS ${SHOW_CONSTANTS} show_defines REGEX "^#define SHOW_(SOUNDTRACK_END|TEMPO) [0-9]+$")
string(REGEX REPLACE ".*SHOW_SOUNDTRACK_END ([0-9]+).*" "\\1" show_patterns "${show_defines}")
string(REGEX REPLACE ".*SHOW_TEMPO ([0-9]+).*" "\\1" show_tempo "${show_defines}")
if(NOT show_patterns MATCHES "^[0-9]+$" OR NOT show_tempo MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no SHOW_SOUNDTRACK_END and SHOW_TEMPO in ${SHOW_CONSTANTS}")
endif()
math(EXPR show_seconds "${show_patterns} * 16 * 60 / ${show_tempo}")
math(EXPR show_minutes "${show_seconds} / 60")
math(EXPR show_seconds "${show_seconds} % 60")
set(QUARRYMOTH_SHOW_LENGTH "${show_minutes} minutes ${show_seconds} seconds")

# The manual page and the changelog, compressed as Debian has them (gzip -9n:
# no name or time stamp inside, the same bytes every build); man reads them
# so under any prefix.
foreach(doc quarrymoth.6 changelog)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${doc}.in ${CMAKE_BINARY_DIR}/packaging/${doc} @ONLY)
  execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/${doc}
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${doc}.gz RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip ${doc}: ${gzip_status}")
  endif()
endforeach()

install(TARGETS quarrymoth RUNTIME DESTINATION bin)
install(DIRECTORY ${QUARRYMOTH_DATA_DIR}/ DESTINATION share/quarrymoth/data)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quarrymoth.desktop DESTINATION share/applications)
install(DIRECTORY ${QUARRYMOTH_ICON_DIR}/ DESTINATION share/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/packaging/quarrymoth.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION share/doc/quarrymoth)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/quarrymoth RENAME copyright)

# --- packages ------------------------------------------------------------------
set(CPACK_PACKAGE_NAME quarrymoth)
set(CPACK_PACKAGE_VENDOR "The Quarrymoth developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tarnfest 2005 party invitation, a real-time audiovisual show")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "One program plays its own soundtrack, an original 138 BPM track, and renders
in step with it a fixed sequence of animated OpenGL scenes: the party's name
in dot-matrix lettering, a word on every beat, picture cards, a chrome model
of a hall, a point cloud pulsing with the music, photo strobes and glow.
Its pictures and soundtrack are generated from source; Mesa's software
renderer is enough to run it.")
# The runtime libraries by their Debian 12 package names. libopengl0 is the
# GL the program links; SDL opens libGL.so.1 (libgl1) for the context itself.
# SDL 3 is in the program where it was built here (cmake/sdl3.cmake), else
# the system's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, libopengl0, libgl1, libglu1-mesa, \
libjpeg62-turbo, libgtk-3-0, libvorbisfile3, libkissfft-float131, libwayland-client0, libpulse0")
get_filename_component(sdl3_used "${SDL3_PREFIX}" REALPATH)
get_filename_component(sdl3_built "${QUARRYMOTH_SDL3_PREFIX}" REALPATH)
if(NOT sdl3_used STREQUAL sdl3_built)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsdl3-0")
endif()
# A package of the sanitizer build (for testing, never shipped) also needs
# GCC's sanitizer runtimes.
if(QUARRYMOTH_SANITIZE)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libasan8, libubsan1")
endif()
# --video needs the ffmpeg program; the show plays without it. On Wayland
# compositors that leave decorations to the program (weston, GNOME), libdecor
# draws the window's title bar only with one of its plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, libdecor-0-plugin-1-cairo")

include(CPack)
