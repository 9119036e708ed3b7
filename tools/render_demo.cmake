# The render demo: one frame using every kind of 2D command, for the screenshot check and the
# idle measurement (pelko --demo). It sits outside the engine and uses only the engine.
add_library(pelko_render_demo STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/render_demo/render_demo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/render_demo/demo_app.cpp)
target_compile_options(pelko_render_demo PRIVATE ${PELKO_WARNINGS})
target_link_libraries(pelko_render_demo PUBLIC engine)
