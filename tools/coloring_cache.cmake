# The colouring region-cache builder and, when the content pipeline makes the templates, the
# step that writes the cache files into the built resource folder.
add_executable(pelko_coloring_cache ${CMAKE_CURRENT_SOURCE_DIR}/coloring_cache/main.cpp)
target_compile_options(pelko_coloring_cache PRIVATE ${PELKO_WARNINGS})
target_link_libraries(pelko_coloring_cache PRIVATE pelko_game)

# The content targets are defined by a file included after this one: decide at the end of the
# folder. Without them the builder is still built, and the game indexes templates at run time.
function(pelko_coloring_cache_step)
  if(NOT TARGET pelko_content)
    return()
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/content/coloring_cache.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND pelko_coloring_cache --res ${PELKO_RES_BUILD_DIR} --stamp ${stamp}
    DEPENDS pelko_coloring_cache ${CMAKE_BINARY_DIR}/content/pictures.stamp
    BYPRODUCTS ${PELKO_RES_BUILD_DIR}/data/coloring_region_cache.dat
    COMMENT "Cache des regions des coloriages"
    VERBATIM)
  add_custom_target(pelko_coloring_cache_files ALL DEPENDS ${stamp})
  add_dependencies(pelko_coloring_cache_files pelko_content)
endfunction()
cmake_language(DEFER CALL pelko_coloring_cache_step)
