# Picture generator: paints every picture of data/ when the program is built.
#
#   picture_generator   the painter (lettering with DejaVu through FreeType,
#                       written with libjpeg)
#   data_pictures       runs it into ${QUARRYMOTH_DATA_DIR}; part of `data`
#   contact_sheet       all pictures with their names on one JPEG,
#                       ${CMAKE_BINARY_DIR}/contact-sheet.jpg
#   icons               the desktop icons (PNG through libpng) in
#                       ${QUARRYMOTH_ICON_DIR}/<n>x<n>/apps/quarrymoth.png,
#                       installed into the hicolor theme, and the Windows
#                       program's ${CMAKE_BINARY_DIR}/quarrymoth.ico (16 to
#                       256 pixels, the same picture)
#
# Included from the top-level CMakeLists in its own scope.

set(PICTURE_FONT_DIRS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu
    /usr/share/fonts/TTF /usr/local/share/fonts)
find_file(PICTURE_FONT_SANS DejaVuSans.ttf PATHS ${PICTURE_FONT_DIRS} NO_DEFAULT_PATH)
find_file(PICTURE_FONT_SANS_BOLD DejaVuSans-Bold.ttf PATHS ${PICTURE_FONT_DIRS} NO_DEFAULT_PATH)
find_file(PICTURE_FONT_MONO_BOLD DejaVuSansMono-Bold.ttf PATHS ${PICTURE_FONT_DIRS} NO_DEFAULT_PATH)
find_file(PICTURE_FONT_SERIF_BOLD DejaVuSerif-Bold.ttf PATHS ${PICTURE_FONT_DIRS} NO_DEFAULT_PATH)
foreach(font PICTURE_FONT_SANS PICTURE_FONT_SANS_BOLD PICTURE_FONT_MONO_BOLD PICTURE_FONT_SERIF_BOLD)
  if(NOT ${font})
    message(FATAL_ERROR "${font}: DejaVu font not found; run scripts/install-deps (fonts-dejavu-core)")
  endif()
endforeach()

file(GLOB PICTURE_GENERATOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(picture_generator ${PICTURE_GENERATOR_SOURCES})
target_compile_definitions(picture_generator PRIVATE
  PICTURE_FONT_SANS="${PICTURE_FONT_SANS}"
  PICTURE_FONT_SANS_BOLD="${PICTURE_FONT_SANS_BOLD}"
  PICTURE_FONT_MONO_BOLD="${PICTURE_FONT_MONO_BOLD}"
  PICTURE_FONT_SERIF_BOLD="${PICTURE_FONT_SERIF_BOLD}")
find_package(PNG REQUIRED)
target_link_libraries(picture_generator PRIVATE PkgConfig::FREETYPE JPEG::JPEG PNG::PNG Threads::Threads m)
set_target_properties(picture_generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# One stamp stands for the 118 files; it is renewed whenever the generator
# changes, so every picture is repainted with it.
set(PICTURES_STAMP ${CMAKE_BINARY_DIR}/pictures.stamp)
add_custom_command(OUTPUT ${PICTURES_STAMP}
  COMMAND picture_generator ${QUARRYMOTH_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PICTURES_STAMP}
  DEPENDS picture_generator
  COMMENT "Painting the pictures of data/"
  VERBATIM)
add_custom_target(data_pictures DEPENDS ${PICTURES_STAMP})
add_dependencies(data data_pictures)

add_custom_target(contact_sheet
  COMMAND picture_generator --contact-sheet ${QUARRYMOTH_DATA_DIR} ${CMAKE_BINARY_DIR}/contact-sheet.jpg
  DEPENDS data_pictures
  COMMENT "Contact sheet of data/ at ${CMAKE_BINARY_DIR}/contact-sheet.jpg"
  VERBATIM)

# The icons live outside data/ (which holds exactly what the show loads);
# quarrymoth.ico, the same picture for the Windows program's resources, beside them.
set(QUARRYMOTH_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICONS_STAMP ${CMAKE_BINARY_DIR}/icons.stamp)
add_custom_command(OUTPUT ${ICONS_STAMP}
  COMMAND picture_generator --icons ${QUARRYMOTH_ICON_DIR}
  COMMAND picture_generator --windows-icon ${CMAKE_BINARY_DIR}/quarrymoth.ico
  COMMAND ${CMAKE_COMMAND} -E touch ${ICONS_STAMP}
  DEPENDS picture_generator
  COMMENT "Painting the desktop icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${ICONS_STAMP})
