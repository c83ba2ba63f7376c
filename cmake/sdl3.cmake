# SDL 3 (pkg-config sdl3): the system's own where it has one (Debian 13's
# libsdl3-dev), else the static one scripts/build-sdl3 builds from Debian
# 13's source package into QUARRYMOTH_SDL3_PREFIX, once: the builds of one
# checkout (build/, build-sanitize/) share it. A cross-build finds it in the
# prefix its toolchain names (scripts/build-windows builds it there).
get_filename_component(sdl3_default_prefix ${CMAKE_CURRENT_LIST_DIR}/../build/deps/sdl3 ABSOLUTE)
set(QUARRYMOTH_SDL3_PREFIX ${sdl3_default_prefix} CACHE PATH
    "where scripts/build-sdl3 installs SDL 3 when the system has none")
if(NOT CMAKE_CROSSCOMPILING AND EXISTS ${QUARRYMOTH_SDL3_PREFIX}/.sdl3.stamp)
  set(ENV{PKG_CONFIG_PATH} "${QUARRYMOTH_SDL3_PREFIX}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
endif()
pkg_check_modules(SDL3 QUIET IMPORTED_TARGET sdl3>=3.2)
if(NOT SDL3_FOUND AND NOT CMAKE_CROSSCOMPILING)
  message(STATUS "No SDL 3 on this system: building it (scripts/build-sdl3 ${QUARRYMOTH_SDL3_PREFIX})")
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-sdl3 ${QUARRYMOTH_SDL3_PREFIX}
                  RESULT_VARIABLE sdl3_built)
  if(NOT sdl3_built EQUAL 0)
    message(FATAL_ERROR "scripts/build-sdl3 failed")
  endif()
  set(ENV{PKG_CONFIG_PATH} "${QUARRYMOTH_SDL3_PREFIX}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
endif()
pkg_check_modules(SDL3 REQUIRED IMPORTED_TARGET sdl3>=3.2)
