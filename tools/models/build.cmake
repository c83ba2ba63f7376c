# Built-in models: a host tool writes the logo, the eleven hall parts and the
# two hall vertex sets as constant arrays; the generated source joins varn.
add_executable(generate_models
  ${CMAKE_CURRENT_LIST_DIR}/generate_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hall_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_lettering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/polygon_fill.cpp)
set_target_properties(generate_models PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

add_custom_command(
  OUTPUT ${QUARRYMOTH_GENERATED_DIR}/model_data.cpp
  COMMAND generate_models ${QUARRYMOTH_GENERATED_DIR}/model_data.cpp
  DEPENDS generate_models
  COMMENT "Generating the built-in models"
  VERBATIM)
target_sources(varn PRIVATE ${QUARRYMOTH_GENERATED_DIR}/model_data.cpp)
