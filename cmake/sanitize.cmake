# Sanitizer build: -DQUARRYMOTH_SANITIZE=ON builds every target (the engine,
# the program, the data generators, the tests, the benchmarks) with
# AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Undefined behaviour is not recovered from: the first report ends the
# process. The run-time options (abort on the first report; why leak
# detection is off here) are compiled into every executable from
# cmake/sanitizer_defaults.cpp, so the program behaves the same under CTest,
# the end-to-end scripts and by hand.
#
# Included from the top-level CMakeLists before any target is defined, so the
# flags reach every target.

option(QUARRYMOTH_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(QUARRYMOTH_SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${sanitize_flags})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC null-checks the address of an extern thread_local (the picture
    # painter's per-thread view) by branching on the flags of an `add` that
    # the linker may rewrite into a `lea` (initial-exec to local-exec TLS), so
    # the check reads stale flags and reports a null pointer that is not
    # there. None of our extern thread_locals has a dynamic initialiser, so
    # the wrapper those checks sit on is not needed at all.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-extern-tls-init>)
  endif()
  add_link_options(${sanitize_flags})

  # Once every target of the tree is known: the run-time options join each
  # executable (a static library would drop them, nothing refers to them).
  function(sanitize_add_defaults)
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sanitize_add_defaults)
endif()
