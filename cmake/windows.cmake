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
