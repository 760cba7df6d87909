# The font setups of the tests and the gallery: each a fontconfig file of
# its own in BUILD/fonts/<setup>/, so that what a test measures does not
# depend on the fonts a machine happens to have (scripts/install-deps.sh
# installs the packages named here).
#
#   dejavu      DejaVu Sans, Debian's default face (the tests' default)
#   liberation  an Arial-metric family: "Arial" and sans-serif are Liberation Sans
#   urw         the other Arial-metric family: Nimbus Sans
#   large       DejaVu Sans at 125 %: the screen's logical resolution is 120
#               dots an inch instead of 96, so every point size grows and
#               pixel sizes stay (the screen keeps the offscreen platform's
#               size, 800 by 800)
#
# Each folder holds fonts.conf (FONTCONFIG_FILE), family (the face "Arial"
# must resolve to, checked before a run) and, for a larger font, dpi (the
# logical resolution) with screen.json (the offscreen platform's screen at
# that resolution).
set(TALMARO_FONT_SETUPS dejavu liberation urw large)

set(_dejavu /usr/share/fonts/truetype/dejavu)
set(_setup_dejavu_dirs ${_dejavu})
set(_setup_dejavu_faces "DejaVu Sans;DejaVu Serif;DejaVu Sans Mono")
set(_setup_liberation_dirs /usr/share/fonts/truetype/liberation2 ${_dejavu})
set(_setup_liberation_faces "Liberation Sans;Liberation Serif;Liberation Mono")
set(_setup_urw_dirs /usr/share/fonts/opentype/urw-base35 ${_dejavu})
set(_setup_urw_faces "Nimbus Sans;Nimbus Roman;Nimbus Mono PS")
set(_setup_large_dirs ${_dejavu})
set(_setup_large_faces ${_setup_dejavu_faces})
set(_setup_large_dpi 120)

foreach(_setup ${TALMARO_FONT_SETUPS})
  set(_out ${CMAKE_BINARY_DIR}/fonts/${_setup})
  set(DIRS "")
  foreach(_dir ${_setup_${_setup}_dirs})
    if(NOT IS_DIRECTORY ${_dir})
      message(WARNING "The font setup ${_setup} misses ${_dir}: its tests fail until scripts/install-deps.sh "
                      "has installed the font packages.")
    endif()
    string(APPEND DIRS "  <dir>${_dir}</dir>\n")
  endforeach()
  list(GET _setup_${_setup}_faces 0 SANS)
  list(GET _setup_${_setup}_faces 1 SERIF)
  list(GET _setup_${_setup}_faces 2 MONO)
  set(SETUP ${_setup})
  set(FONT_CACHE ${_out}/cache)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${_out}/fonts.conf @ONLY)
  file(WRITE ${_out}/family "${SANS}\n")
  if(_setup_${_setup}_dpi)
    file(WRITE ${_out}/dpi "${_setup_${_setup}_dpi}\n")
    file(WRITE ${_out}/screen.json
         "{\"screens\": [{\"name\": \"large\", \"x\": 0, \"y\": 0, \"width\": 800, \"height\": 800, "
         "\"logicalDpi\": ${_setup_${_setup}_dpi}}]}\n")
  else()
    file(REMOVE ${_out}/dpi ${_out}/screen.json)
  endif()
endforeach()
