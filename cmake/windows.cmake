# The Windows program, cross-built by scripts/build-windows.
#
# Linked statically (the C and C++ runtimes, winpthread and every library),
# so that quarrymoth.exe imports only Windows' own DLLs; a GUI program, so
# that a double-click opens no console (started from one, it writes there).
# The built-in models' source comes from QUARRYMOTH_HOST_BUILD, a build for
# the build machine whose generators made it and data/.
set(QUARRYMOTH_HOST_BUILD "" CACHE PATH "build folder for the build machine (data/ and generated/)")
if(NOT EXISTS ${QUARRYMOTH_HOST_BUILD}/generated/model_data.cpp)
  message(FATAL_ERROR "QUARRYMOTH_HOST_BUILD: no generated/model_data.cpp in '${QUARRYMOTH_HOST_BUILD}'")
endif()
target_sources(varn PRIVATE ${QUARRYMOTH_HOST_BUILD}/generated/model_data.cpp)
# M_PI and the other constants of <cmath>, which a strict C++17 leaves out here.
target_compile_definitions(varn PUBLIC _USE_MATH_DEFINES)
# No link time stamped into the exe's header, so that the same sources give
# the same exe and the same zip.
target_link_options(quarrymoth PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
set_target_properties(quarrymoth PROPERTIES WIN32_EXECUTABLE ON)

# No build folder in the exe (the file names of assertions and the like):
# the same sources give the same exe from any checkout. The libraries are
# built the same way by scripts/build-windows.
target_compile_options(varn PUBLIC -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/ -ffile-prefix-map=${QUARRYMOTH_HOST_BUILD}/=host/)

# The resources: the manifest (common controls 6, per-monitor DPI awareness,
# the supported systems), the icon (the desktop icon's picture, painted by the
# build machine's picture generator) and the version information, with the
# copyright line of LICENSE.
if(NOT EXISTS ${QUARRYMOTH_HOST_BUILD}/quarrymoth.ico)
  message(FATAL_ERROR "QUARRYMOTH_HOST_BUILD: no quarrymoth.ico in '${QUARRYMOTH_HOST_BUILD}' (build its target icons)")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE WINDOWS_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(WINDOWS_DESCRIPTION "Quarrymoth, the Tarnfest 2005 invitation: a real-time audiovisual show")
set(WINDOWS_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(WINDOWS_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(WINDOWS_MANIFEST ${CMAKE_BINARY_DIR}/quarrymoth.exe.manifest)
set(WINDOWS_ICON ${QUARRYMOTH_HOST_BUILD}/quarrymoth.ico)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows.manifest.in ${WINDOWS_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows-resources.rc.in ${CMAKE_BINARY_DIR}/quarrymoth.rc @ONLY)
enable_language(RC)
target_sources(quarrymoth PRIVATE ${CMAKE_BINARY_DIR}/quarrymoth.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/quarrymoth.rc PROPERTIES OBJECT_DEPENDS "${WINDOWS_MANIFEST};${WINDOWS_ICON}")
# The audio engine's stream of our own (src/sound/win32/server_output.cpp) is
# made through COM.
target_link_libraries(varn PUBLIC ole32)
