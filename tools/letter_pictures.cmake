# The letter pictures of the tracing game, drawn from the game's stroke geometry after the
# content pipeline (they replace its font letters in the built resource folder).
add_executable(pelko_letter_pictures ${CMAKE_CURRENT_SOURCE_DIR}/letter_pictures/main.cpp)
target_compile_options(pelko_letter_pictures PRIVATE ${PELKO_WARNINGS})
target_link_libraries(pelko_letter_pictures PRIVATE pelko_game)

function(pelko_letter_pictures_step)
  if(NOT TARGET pelko_content)
    return()
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/content/letter_pictures.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND pelko_letter_pictures --out ${PELKO_RES_BUILD_DIR} --stamp ${stamp}
    DEPENDS pelko_letter_pictures ${CMAKE_BINARY_DIR}/content/pictures.stamp
    COMMENT "Lettres dessinees depuis leurs traits"
    VERBATIM)
  add_custom_target(pelko_letter_picture_files ALL DEPENDS ${stamp})
  add_dependencies(pelko_letter_picture_files pelko_content)
endfunction()
cmake_language(DEFER CALL pelko_letter_pictures_step)
