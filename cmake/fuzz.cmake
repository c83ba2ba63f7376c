# Bounded fuzz runs as CTest cases: scripts/fuzz builds the targets of fuzz/
# with clang into ${CMAKE_BINARY_DIR}/fuzz and runs each one for a fixed
# number of inputs from its seed corpus. Without clang the cases report
# "skipped" (the script exits 77). Not registered in the sanitizer build: the
# targets carry the sanitizers themselves, and one run per CI pass is enough.
# Longer runs: scripts/fuzz --seconds S (see fuzz/README.md).

if(NOT QUARRYMOTH_SANITIZE)
  set(QUARRYMOTH_FUZZ_RUNS 2000 CACHE STRING "Inputs per fuzz target in the CTest runs")
  set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME fuzz_build COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz --build-dir ${fuzz_dir} --build-only)
  set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP fuzz SKIP_RETURN_CODE 77 TIMEOUT 900)
  foreach(target jpeg_reader ogg_stream)
    add_test(NAME fuzz_${target}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz --build-dir ${fuzz_dir} --runs ${QUARRYMOTH_FUZZ_RUNS} ${target})
    set_tests_properties(fuzz_${target} PROPERTIES FIXTURES_REQUIRED fuzz SKIP_RETURN_CODE 77 TIMEOUT 600)
  endforeach()
endif()
