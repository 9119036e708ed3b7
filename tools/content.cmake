# Packaged content: copies res/ into the built resource folder and makes the pictures, music,
# the picture book's sounds, fonts and credits there. Every step is a custom command with a
# stamp file, so a build only redoes what changed; the scripts themselves also skip outputs
# that are up to date.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
find_program(PELKO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PELKO_FLUIDSYNTH fluidsynth REQUIRED)
find_program(PELKO_LAME lame REQUIRED)
find_program(PELKO_SOX sox REQUIRED)
set(PELKO_SOUNDFONT /usr/share/sounds/sf2/TimGM6mb.sf2 CACHE FILEPATH "General MIDI sound font")
set(PELKO_OPENMOJI_DIR ${CMAKE_SOURCE_DIR}/.deps/node_modules/openmoji
    CACHE PATH "Folder of the openmoji npm package (tools/setup-deps.sh installs it)")
if(NOT EXISTS ${PELKO_OPENMOJI_DIR}/package.json)
  message(FATAL_ERROR "openmoji introuvable dans ${PELKO_OPENMOJI_DIR}: lancer tools/setup-deps.sh")
endif()
if(NOT EXISTS ${PELKO_SOUNDFONT})
  message(FATAL_ERROR "banque de sons introuvable: ${PELKO_SOUNDFONT} (paquet timgm6mb-soundfont)")
endif()

set(PELKO_CONTENT_SRC ${CMAKE_CURRENT_SOURCE_DIR}/content)
set(PELKO_CONTENT_WORK ${CMAKE_BINARY_DIR}/content)
set(PELKO_CONTENT_MANIFEST ${PELKO_CONTENT_SRC}/manifest.txt)
cmake_host_system_information(RESULT _pelko_cores QUERY NUMBER_OF_LOGICAL_CORES)

# Hand-written resources (scene files, data) are copied as they are.
file(GLOB_RECURSE _pelko_res_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*)
add_custom_command(
  OUTPUT ${PELKO_CONTENT_WORK}/res_copy.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELKO_RES_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/res ${PELKO_RES_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PELKO_CONTENT_WORK}/res_copy.stamp
  DEPENDS ${_pelko_res_files}
  COMMENT "Copie des ressources de res/"
  VERBATIM)

file(GLOB _pelko_art CONFIGURE_DEPENDS ${PELKO_CONTENT_SRC}/art/*.svg)
add_custom_command(
  OUTPUT ${PELKO_CONTENT_WORK}/pictures.stamp
  COMMAND ${Python3_EXECUTABLE} ${PELKO_CONTENT_SRC}/pictures.py
          --manifest ${PELKO_CONTENT_MANIFEST} --openmoji ${PELKO_OPENMOJI_DIR}
          --out ${PELKO_RES_BUILD_DIR} --state ${PELKO_CONTENT_WORK}/pictures.json
          --stamp ${PELKO_CONTENT_WORK}/pictures.stamp --rsvg ${PELKO_RSVG_CONVERT}
          -j ${_pelko_cores}
  DEPENDS ${PELKO_CONTENT_SRC}/pictures.py ${PELKO_CONTENT_SRC}/biomes.py ${PELKO_CONTENT_SRC}/build_state.py
          ${PELKO_CONTENT_MANIFEST} ${_pelko_art}
          ${PELKO_OPENMOJI_DIR}/package.json
  COMMENT "Images du jeu (OpenMoji, rsvg-convert)"
  VERBATIM)

# Picture-book pages of the animals, checked against the animal data and the text table.
add_custom_command(
  OUTPUT ${PELKO_CONTENT_WORK}/discover.stamp
  COMMAND ${Python3_EXECUTABLE} ${PELKO_CONTENT_SRC}/discover.py
          --source ${PELKO_CONTENT_SRC}/discover/animaux.txt
          --animals ${CMAKE_SOURCE_DIR}/res/data/animals/animal_gameplay_data.json
          --locales ${CMAKE_SOURCE_DIR}/res/data/localization
          --table ${CMAKE_SOURCE_DIR}/game/core/pelko_texts_table.inc
          --out ${PELKO_RES_BUILD_DIR} --stamp ${PELKO_CONTENT_WORK}/discover.stamp
  DEPENDS ${PELKO_CONTENT_SRC}/discover.py ${PELKO_CONTENT_SRC}/discover/animaux.txt
          ${CMAKE_SOURCE_DIR}/res/data/animals/animal_gameplay_data.json
          ${CMAKE_SOURCE_DIR}/res/data/localization/fr.json
          ${CMAKE_SOURCE_DIR}/res/data/localization/sq.json
          ${CMAKE_SOURCE_DIR}/game/core/pelko_texts_table.inc
  COMMENT "Fiches du livre des animaux"
  VERBATIM)

# Interface sounds (the press click), made from a few lines of arithmetic.
add_custom_command(
  OUTPUT ${PELKO_RES_BUILD_DIR}/sounds/ui/tap.wav
  COMMAND ${Python3_EXECUTABLE} ${PELKO_CONTENT_SRC}/sounds.py --out ${PELKO_RES_BUILD_DIR}
  DEPENDS ${PELKO_CONTENT_SRC}/sounds.py
  COMMENT "Sons de l'interface"
  VERBATIM)

# The picture book's sounds: animal calls and vehicles by synthesis, instruments through the
# sound font, encoded as OGG Vorbis by sox.
add_custom_command(
  OUTPUT ${PELKO_CONTENT_WORK}/book_sounds.stamp
  COMMAND ${Python3_EXECUTABLE} ${PELKO_CONTENT_SRC}/book_sounds.py
          --pages ${PELKO_CONTENT_SRC}/discover/animaux.txt
          --animals ${CMAKE_SOURCE_DIR}/res/data/animals/animal_gameplay_data.json
          --manifest ${PELKO_CONTENT_MANIFEST}
          --out ${PELKO_RES_BUILD_DIR} --state ${PELKO_CONTENT_WORK}/book_sounds.json
          --stamp ${PELKO_CONTENT_WORK}/book_sounds.stamp --sox ${PELKO_SOX}
          --fluidsynth ${PELKO_FLUIDSYNTH} --soundfont ${PELKO_SOUNDFONT} -j ${_pelko_cores}
  DEPENDS ${PELKO_CONTENT_SRC}/book_sounds.py ${PELKO_CONTENT_SRC}/build_state.py
          ${PELKO_CONTENT_SRC}/music.py ${PELKO_CONTENT_SRC}/discover/animaux.txt
          ${CMAKE_SOURCE_DIR}/res/data/animals/animal_gameplay_data.json
          ${PELKO_CONTENT_MANIFEST}
  COMMENT "Sons du livre (synthese, fluidsynth, sox)"
  VERBATIM)

# The hand without raised fingers is shipped as a drawing: the counting game loads it as SVG.
add_custom_command(
  OUTPUT ${PELKO_RES_BUILD_DIR}/assets/items/Hand0.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PELKO_CONTENT_SRC}/art/hand0.svg
          ${PELKO_RES_BUILD_DIR}/assets/items/Hand0.svg
  DEPENDS ${PELKO_CONTENT_SRC}/art/hand0.svg
  VERBATIM)

file(GLOB _pelko_tunes CONFIGURE_DEPENDS ${PELKO_CONTENT_SRC}/music/*.tune)
add_custom_command(
  OUTPUT ${PELKO_CONTENT_WORK}/music.stamp
  COMMAND ${Python3_EXECUTABLE} ${PELKO_CONTENT_SRC}/music.py
          --tunes ${PELKO_CONTENT_SRC}/music --out ${PELKO_RES_BUILD_DIR}/SoundTracks
          --state ${PELKO_CONTENT_WORK}/music.json --stamp ${PELKO_CONTENT_WORK}/music.stamp
          --soundfont ${PELKO_SOUNDFONT} --fluidsynth ${PELKO_FLUIDSYNTH} --lame ${PELKO_LAME}
          -j ${_pelko_cores}
  DEPENDS ${PELKO_CONTENT_SRC}/music.py ${PELKO_CONTENT_SRC}/build_state.py ${_pelko_tunes}
  COMMENT "Musiques (fluidsynth)"
  VERBATIM)

# Fonts with their licence texts, from their Debian packages.
set(_pelko_font_outputs)
foreach(pair
    "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf|Quicksand-Regular.ttf"
    "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf|Quicksand-Medium.ttf"
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf|Quicksand-Bold.ttf"
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf|DejaVuSans.ttf"
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf|DejaVuSans-Bold.ttf"
    "/usr/share/doc/fonts-quicksand/copyright|Quicksand-LICENSE.txt"
    "/usr/share/doc/fonts-dejavu-core/copyright|DejaVu-LICENSE.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 name)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "police introuvable: ${from} (paquets fonts-quicksand, fonts-dejavu-core)")
  endif()
  add_custom_command(
    OUTPUT ${PELKO_RES_BUILD_DIR}/fonts/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${PELKO_RES_BUILD_DIR}/fonts/${name}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND _pelko_font_outputs ${PELKO_RES_BUILD_DIR}/fonts/${name})
endforeach()
add_custom_command(
  OUTPUT ${PELKO_RES_BUILD_DIR}/data/credits/OpenMoji-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PELKO_OPENMOJI_DIR}/LICENSE.txt
          ${PELKO_RES_BUILD_DIR}/data/credits/OpenMoji-LICENSE.txt
  DEPENDS ${PELKO_OPENMOJI_DIR}/LICENSE.txt
  VERBATIM)

add_custom_target(pelko_content ALL
  DEPENDS ${PELKO_CONTENT_WORK}/res_copy.stamp ${PELKO_CONTENT_WORK}/pictures.stamp
          ${PELKO_CONTENT_WORK}/music.stamp ${PELKO_CONTENT_WORK}/discover.stamp
          ${PELKO_CONTENT_WORK}/book_sounds.stamp
          ${PELKO_RES_BUILD_DIR}/assets/items/Hand0.svg
          ${PELKO_RES_BUILD_DIR}/sounds/ui/tap.wav
          ${_pelko_font_outputs} ${PELKO_RES_BUILD_DIR}/data/credits/OpenMoji-LICENSE.txt)
file(MAKE_DIRECTORY ${PELKO_CONTENT_WORK})

# The game needs its content; app/ is added after tools/, so wire the dependency at the end.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies pelko pelko_content)
