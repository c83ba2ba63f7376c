# Cross-building for 64-bit Windows with Debian's mingw-w64, posix-threads
# variant (the plain compiler names are the win32-threads one, where
# std::thread does not compile). Used by scripts/build-windows for the
# libraries and for the program.
#
# QUARRYMOTH_WINDOWS_PREFIX (from the environment or -D) is the folder the
# libraries were installed into; it is searched before the compiler's own
# sysroot and its pkg-config files are the only ones pkg-config sees.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(NOT QUARRYMOTH_WINDOWS_PREFIX AND DEFINED ENV{QUARRYMOTH_WINDOWS_PREFIX})
  set(QUARRYMOTH_WINDOWS_PREFIX $ENV{QUARRYMOTH_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${QUARRYMOTH_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libraries only, and their private dependencies with them.
if(QUARRYMOTH_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${QUARRYMOTH_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(PKG_CONFIG_ARGN --static)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# QUARRYMOTH_PREFIX_MAP (from the environment), "FROM=TO": every C and C++
# compilation writes TO for the folder FROM in what it records of file names
# (assertions' __FILE__, debug information), so that a library built in any
# folder is the same (scripts/build-windows sets it for the libraries).
if(DEFINED ENV{QUARRYMOTH_PREFIX_MAP})
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=$ENV{QUARRYMOTH_PREFIX_MAP}>")
endif()
