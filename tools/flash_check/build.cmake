# Photosensitivity analyser: the general-flash, red-flash and extended-flash
# rules over raw RGB frames (ffmpeg's rawvideo output) or the show's BMP
# capture. Included from the top level.
#
#   flash_analysis   static library: the analysis and the fidelity measures, also linked into the
#                    tests of tests/flash_check
#   flash_check      executable in the build root: the table and the verdict

set(FLASH_CHECK_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(flash_analysis STATIC ${FLASH_CHECK_DIR}/flash_analysis.cpp ${FLASH_CHECK_DIR}/picture_fidelity.cpp)
target_include_directories(flash_analysis PUBLIC ${FLASH_CHECK_DIR})
target_link_libraries(flash_analysis PUBLIC m)
# A whole show at 60 fps is millions of pixels a second in every build type.
target_compile_options(flash_analysis PRIVATE -O2)

add_executable(flash_check ${FLASH_CHECK_DIR}/flash_check.cpp)
target_link_libraries(flash_check PRIVATE flash_analysis)
set_target_properties(flash_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The tests of tests/flash_check get their executable only after this file
# has been read; link the analysis into it once the whole tree is known.
function(flash_check_link_tests)
  if(TARGET test_flash_check)
    target_link_libraries(test_flash_check PRIVATE flash_analysis)
    add_dependencies(test_flash_check flash_check)
  endif()
endfunction()
cmake_language(DEFER CALL flash_check_link_tests)

# How much of the show as made the reduced show keeps: light, contrast, colour.
add_executable(flash_fidelity ${FLASH_CHECK_DIR}/flash_fidelity.cpp)
target_link_libraries(flash_fidelity PRIVATE flash_analysis)
target_compile_options(flash_fidelity PRIVATE -O2)
set_target_properties(flash_fidelity PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The limiter's video path over raw frames: what it changes on its own.
add_executable(flash_limit ${FLASH_CHECK_DIR}/flash_limit.cpp)
target_link_libraries(flash_limit PRIVATE varn)
set_target_properties(flash_limit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
