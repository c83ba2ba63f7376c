# Soak run: the whole show looping for hours-worth of passes, measured from
# inside. Built on demand (scripts/soak builds and runs it), never by `all`.
#
#   soak   the program's start-up and main loop with --loop, plus a record
#          per pass: frames, resident memory at the pass end, the show clock
#          against the audio the device has played
add_executable(soak EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(soak PRIVATE varn)
set_target_properties(soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(soak data)
