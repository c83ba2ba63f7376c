# Contact sheet of the show: frames rendered by the show itself, each captioned
# with its time in patterns and its section, on one JPEG for the README.
#
#   show_frames   start-up as the program runs it (offscreen, no dialog), then
#                 the frames of show_frames.cpp's table, each at its own
#                 soundtrack position, into ${CMAKE_BINARY_DIR}/show-frames/
#   show_sheet    runs show_frames, then ImageMagick's montage into
#                 ${CMAKE_SOURCE_DIR}/docs/show.jpg (the picture in the README)
#
# Neither is part of `all`: cmake --build build --target show_sheet.
# Included from the top-level CMakeLists in its own scope.

add_executable(show_frames EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/show_frames.cpp)
target_link_libraries(show_frames PRIVATE varn)
set_target_properties(show_frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(show_frames data)

set(SHOW_FRAMES_DIR ${CMAKE_BINARY_DIR}/show-frames)
add_custom_target(show_sheet
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SHOW_FRAMES_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SHOW_FRAMES_DIR}
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen
          SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1 $<TARGET_FILE:show_frames> ${SHOW_FRAMES_DIR}
  # Each frame's comment is its caption.
  COMMAND montage -label %c ${SHOW_FRAMES_DIR}/*.ppm -tile 6x -geometry 320x180+3+3 -background "#101010"
          -fill "#d8d8d8" -font DejaVu-Sans -pointsize 13 -quality 85 ${CMAKE_SOURCE_DIR}/docs/show.jpg
  DEPENDS show_frames
  COMMENT "Contact sheet of the show at ${CMAKE_SOURCE_DIR}/docs/show.jpg"
  VERBATIM)
