# Soundtrack synthesiser: renders the original 138 BPM track and encodes it
# as ${QUARRYMOTH_DATA_DIR}/soundtrack.ogg. Included from the top level.
#
#   soundtrack_synth    static library: the renderer, also linked into the
#                       soundtrack tests so they measure the very same audio
#   soundtrack_encoder  executable: render + encode, run by the `data` target

set(SOUNDTRACK_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(soundtrack_synth STATIC
  ${SOUNDTRACK_DIR}/arrangement.cpp
  ${SOUNDTRACK_DIR}/effects.cpp
  ${SOUNDTRACK_DIR}/filters.cpp
  ${SOUNDTRACK_DIR}/instruments.cpp
  ${SOUNDTRACK_DIR}/mastering.cpp
  ${SOUNDTRACK_DIR}/mix.cpp
  ${SOUNDTRACK_DIR}/soundtrack.cpp
  ${SOUNDTRACK_DIR}/vorbis_writer.cpp)
target_include_directories(soundtrack_synth PUBLIC ${SOUNDTRACK_DIR})
target_link_libraries(soundtrack_synth PUBLIC PkgConfig::VORBIS m)
# The render must stay within its time budget in every build type.
target_compile_options(soundtrack_synth PRIVATE -O2)

add_executable(soundtrack_encoder ${SOUNDTRACK_DIR}/soundtrack_main.cpp)
target_link_libraries(soundtrack_encoder PRIVATE soundtrack_synth)

add_custom_command(
  OUTPUT ${QUARRYMOTH_DATA_DIR}/soundtrack.ogg
  COMMAND soundtrack_encoder ${QUARRYMOTH_DATA_DIR}/soundtrack.ogg
  DEPENDS soundtrack_encoder
  COMMENT "Rendering and encoding data/soundtrack.ogg"
  VERBATIM)
add_custom_target(soundtrack_ogg DEPENDS ${QUARRYMOTH_DATA_DIR}/soundtrack.ogg)
add_dependencies(data soundtrack_ogg)

# The tests of tests/soundtrack get their executable only after this file
# has been read; link the renderer into it once the whole tree is known.
function(soundtrack_link_tests)
  if(TARGET test_soundtrack)
    target_link_libraries(test_soundtrack PRIVATE soundtrack_synth)
  endif()
endfunction()
cmake_language(DEFER CALL soundtrack_link_tests)
