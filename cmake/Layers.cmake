# The layers of the build, checked when the tree is configured.
#
# Each of our libraries (every library target named talmaro_*) and the two
# programs is declared below with the libraries of ours it may link directly
# (LINKS) and whether it may link Qt Widgets (WIDGETS: only code with windows
# of its own). Configuring fails, naming the edge, when a target links one of our
# libraries it is not allowed to, links Qt Widgets without WIDGETS, or is a
# talmaro_* library that is not declared here at all. Only direct links are
# checked (PUBLIC, PRIVATE and INTERFACE alike); what a target reaches through
# others follows from theirs.
#
# NO_WIDGETS marks a library that code without windows uses (the unattended
# send, the configuration generator, the data modules, the simulated
# controller): it may not be given WIDGETS, and configuring fails when it
# links, directly or through the public links of the libraries it links, Qt
# Widgets; a library that keeps Widgets private (the platform, which closes
# the modal windows at a close signal) does not count, as no header of it
# shows a window. Windows over
# such a library live in a library above it; where the library needs one shown
# (the splash window's progress, the controller search) it calls a hook that
# the window layer sets.
#
# To allow a new edge, add the library to the LINKS of the library that links
# it, keeping the layers one-way: a library links only libraries declared
# above it in this list. A new library gets a talmaro_layer() line of its own
# below the libraries it links. To let a library link Qt Widgets, give it
# WIDGETS: for a library whose headers show no window, link Widgets PRIVATE
# so that the libraries above it still compile without it.
#
# talmaro_options (the shared compile settings) may be linked by anyone.
#
# A target links directly every library of ours whose headers its own
# sources include (talmaro_check_includes): a header of a library is known by
# the library's folder under its include root ("platform/TitleBar.h" is
# talmaro_platform's), and configuring fails, naming the source and the
# include, when a target includes one from a library it reaches only through
# the links of others (cmake/IncludedLibraries.cmake). So each line below
# says all a library uses.
#
# No header of a NO_WIDGETS library names a widget class either
# (talmaro_check_widget_names, cmake/WidgetNames.cmake): a function that
# takes or fills a widget lives in a library with WIDGETS above it.

include(${CMAKE_CURRENT_LIST_DIR}/WidgetNames.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/IncludedLibraries.cmake)

set(TALMARO_LAYER_TARGETS "")

function(talmaro_layer name)
  cmake_parse_arguments(ARG "WIDGETS;NO_WIDGETS" "" "LINKS" ${ARGN})
  if(ARG_WIDGETS AND ARG_NO_WIDGETS)
    message(FATAL_ERROR "Layers: ${name} is declared NO_WIDGETS and cannot be given WIDGETS")
  endif()
  foreach(lib ${ARG_LINKS})
    if(NOT lib IN_LIST TALMARO_LAYER_TARGETS)
      message(FATAL_ERROR "Layers: ${name} may link ${lib} only when ${lib} is declared above it")
    endif()
  endforeach()
  set(TALMARO_LAYER_TARGETS ${TALMARO_LAYER_TARGETS} ${name} PARENT_SCOPE)
  set(TALMARO_LAYER_LINKS_${name} ${ARG_LINKS} PARENT_SCOPE)
  set(TALMARO_LAYER_WIDGETS_${name} ${ARG_WIDGETS} PARENT_SCOPE)
  set(TALMARO_LAYER_NO_WIDGETS_${name} ${ARG_NO_WIDGETS} PARENT_SCOPE)
endfunction()

# --- the libraries of src/, lowest first ---
talmaro_layer(talmaro_platform WIDGETS)                 # the modal windows closed at a close signal
talmaro_layer(talmaro_common LINKS talmaro_platform)
talmaro_layer(talmaro_ui LINKS talmaro_common talmaro_platform WIDGETS)  # splash and waiting windows, message boxes, codec box, crosspoint grid control
talmaro_layer(talmaro_transfer LINKS talmaro_common talmaro_platform)
talmaro_layer(talmaro_database LINKS talmaro_common talmaro_platform NO_WIDGETS)
talmaro_layer(talmaro_database_ui LINKS talmaro_database talmaro_ui talmaro_common talmaro_platform WIDGETS)  # logon, access profiles, touch buttons
talmaro_layer(talmaro_control_core LINKS talmaro_transfer talmaro_database talmaro_common talmaro_platform NO_WIDGETS)
talmaro_layer(talmaro_dsp
  LINKS talmaro_control_core talmaro_database talmaro_ui talmaro_common talmaro_platform
  WIDGETS)                                              # the DSP editors: live on a line (operator) or on a parameter text (setup)
talmaro_layer(talmaro_setup_book LINKS talmaro_dsp talmaro_ui talmaro_database_ui talmaro_database talmaro_common talmaro_platform WIDGETS)  # the book editors, the DSP load formulas, pickers and dialogs both programs share
talmaro_layer(talmaro_setup_config LINKS talmaro_transfer talmaro_database talmaro_common talmaro_platform NO_WIDGETS)
talmaro_layer(talmaro_setup_send
  LINKS talmaro_setup_config talmaro_control_core talmaro_transfer talmaro_database talmaro_common talmaro_platform
  NO_WIDGETS)                                           # the send to the frames and the unattended send, without windows
talmaro_layer(talmaro_setup_shell LINKS talmaro_setup_send talmaro_setup_config talmaro_setup_book talmaro_dsp talmaro_control_core talmaro_ui talmaro_transfer talmaro_database_ui talmaro_database talmaro_common talmaro_platform WIDGETS)  # the setup program's main window and modules
talmaro_layer(talmaro_control_audio LINKS talmaro_common talmaro_platform)  # the audio server's channel
talmaro_layer(talmaro_control_views LINKS talmaro_control_core talmaro_control_audio talmaro_dsp talmaro_database_ui talmaro_database talmaro_ui talmaro_transfer talmaro_common talmaro_platform WIDGETS)  # the session owns the DSP presets
talmaro_layer(talmaro_lvc_main
  LINKS talmaro_ui talmaro_control_views talmaro_control_audio talmaro_dsp talmaro_control_core talmaro_database_ui talmaro_database talmaro_common talmaro_platform talmaro_setup_book
  WIDGETS)                                              # the operator program's main window

# --- the programs ---
talmaro_layer(TalmaroLVC LINKS talmaro_lvc_main talmaro_ui talmaro_common talmaro_platform WIDGETS)
talmaro_layer(TalmaroSetup LINKS talmaro_setup_shell talmaro_setup_send talmaro_ui talmaro_database talmaro_common talmaro_platform WIDGETS)

# --- the libraries of tools/ ---
talmaro_layer(talmaro_framesim LINKS talmaro_control_core talmaro_transfer talmaro_common NO_WIDGETS)
talmaro_layer(talmaro_demodata LINKS talmaro_control_views talmaro_setup_book talmaro_database talmaro_common talmaro_platform)

# --- the test support of tests/support/ ---
talmaro_layer(talmaro_test_main LINKS talmaro_platform talmaro_ui WIDGETS)  # the tests' Qt application, the programs' own boxes
talmaro_layer(talmaro_test_pch LINKS talmaro_test_main WIDGETS)  # the tests' precompiled header
talmaro_layer(talmaro_test_servers LINKS talmaro_test_main)
talmaro_layer(talmaro_test_db LINKS talmaro_test_main talmaro_database_ui talmaro_database)
talmaro_layer(talmaro_test_live LINKS talmaro_test_main talmaro_control_core talmaro_framesim)

# Whether Target hands Qt Widgets to the code that links it: Widgets among
# its public links, or a library of ours among them that does. Private links
# of a static library ($<LINK_ONLY:...>) hand nothing to compile against.
function(_talmaro_exposes_widgets target out)
  set(_found FALSE)
  get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
  if(_interface)
    foreach(entry ${_interface})
      if(entry MATCHES "^Qt6?::Widgets$")
        set(_found TRUE)
      elseif(entry MATCHES "^talmaro_[A-Za-z0-9_]+$" AND TARGET ${entry} AND NOT entry STREQUAL "talmaro_options")
        _talmaro_exposes_widgets(${entry} _below)
        if(_below)
          set(_found TRUE)
        endif()
      endif()
      if(_found)
        break()
      endif()
    endforeach()
  endif()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Every target defined in Dir and its sub-folders.
function(_talmaro_layer_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${_subdirs})
    _talmaro_layer_targets(${sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(talmaro_check_layers)
  _talmaro_layer_targets(${PROJECT_SOURCE_DIR} _all)
  set(_errors "")
  foreach(t ${_all})
    get_target_property(_type ${t} TYPE)
    if(t MATCHES "^talmaro_" AND _type MATCHES "_LIBRARY$" AND NOT t STREQUAL "talmaro_options"
       AND NOT t IN_LIST TALMARO_LAYER_TARGETS)
      list(APPEND _errors "${t} is a library of ours that cmake/Layers.cmake does not declare")
    endif()
  endforeach()
  foreach(t ${TALMARO_LAYER_TARGETS})
    if(NOT TARGET ${t})
      continue()  # not built in this configuration (tests or tools off)
    endif()
    get_target_property(_direct ${t} LINK_LIBRARIES)
    get_target_property(_interface ${t} INTERFACE_LINK_LIBRARIES)
    # The names are read out of every entry, so that generator expressions
    # such as $<LINK_ONLY:...> (the private links of a static library) count.
    string(JOIN ";" _links "${_direct}" "${_interface}")
    string(REGEX MATCHALL "talmaro_[A-Za-z0-9_]+|Qt6?::Widgets" _names "${_links}")
    list(REMOVE_DUPLICATES _names)
    foreach(lib ${_names})
      if(lib STREQUAL "talmaro_options")
        continue()
      elseif(lib MATCHES "::Widgets$")
        if(NOT TALMARO_LAYER_WIDGETS_${t})
          list(APPEND _errors "${t} -> ${lib}: only libraries with windows of their own link Qt Widgets")
        endif()
      elseif(NOT lib IN_LIST TALMARO_LAYER_LINKS_${t})
        list(APPEND _errors "${t} -> ${lib}: not an allowed edge")
      elseif(TALMARO_LAYER_NO_WIDGETS_${t} AND TARGET ${lib})
        _talmaro_exposes_widgets(${lib} _widgets)
        if(_widgets)
          list(APPEND _errors "${t} -> ${lib}: ${t} is NO_WIDGETS and ${lib} brings Qt Widgets")
        endif()
      endif()
    endforeach()
  endforeach()
  if(_errors)
    list(JOIN _errors "\n  " _text)
    message(FATAL_ERROR "Layers (cmake/Layers.cmake):\n  ${_text}")
  endif()
endfunction()

# Every header (*.h) in the folder of each NO_WIDGETS library: configuring
# fails, naming the header and the classes, when one names a widget class.
# With the tests, the CTest test "layers.widget_names" looks at the same
# folders again as they are when it runs (a header changed since the tree
# was configured).
function(talmaro_check_widget_names)
  talmaro_qt_widgets_dir(_dir)
  if(NOT _dir)
    message(FATAL_ERROR "Layers: the QtWidgets include folder of Qt6::Widgets was not found")
  endif()
  talmaro_widget_classes("${_dir}" _classes)
  set(_errors "")
  set(_dirs "")
  foreach(t ${TALMARO_LAYER_TARGETS})
    if(NOT TALMARO_LAYER_NO_WIDGETS_${t} OR NOT TARGET ${t})
      continue()
    endif()
    get_target_property(_source_dir ${t} SOURCE_DIR)
    list(APPEND _dirs "${_source_dir}")
    file(GLOB _headers "${_source_dir}/*.h")
    talmaro_widget_names_in(_found "${_classes}" ${_headers})
    foreach(entry ${_found})
      list(APPEND _errors "${t}: ${entry}")
    endforeach()
  endforeach()
  if(_errors)
    list(JOIN _errors "\n  " _text)
    message(FATAL_ERROR "Layers (cmake/Layers.cmake): headers of libraries without windows name widget classes:\n  "
                        "${_text}")
  endif()
  if(TALMARO_BUILD_TESTS)
    add_test(NAME layers.widget_names
             COMMAND ${CMAKE_COMMAND} -DWIDGETS_DIR=${_dir} "-DDIRS=${_dirs}" -P
                     ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WidgetNames.cmake)
    set_tests_properties(layers.widget_names PROPERTIES PASS_REGULAR_EXPRESSION "no widget class named in [1-9]")
  endif()
endfunction()

# The folder an include names for the headers of Target ("control/core"
# for src/control/core): its folder under one of the include roots, src/ and
# tools/; empty for a target elsewhere (a program, the tests' support).
function(_talmaro_include_folder target out)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_folder "")
  foreach(root src tools)
    file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}/${root}" "${_dir}")
    if(_rel AND NOT _rel MATCHES "^\\.\\.")
      set(_folder "${_rel}")
    endif()
  endforeach()
  set(${out} "${_folder}" PARENT_SCOPE)
endfunction()

# Every library of ours that a target's sources include a header of is among
# its direct links (which talmaro_check_layers holds to the declared LINKS).
function(talmaro_check_includes)
  # The declared libraries by the folder an include names.
  set(_folders "")
  foreach(t ${TALMARO_LAYER_TARGETS})
    if(TARGET ${t})
      _talmaro_include_folder(${t} _folder)
      if(_folder)
        list(APPEND _folders "${_folder}=${t}")
      endif()
    endif()
  endforeach()
  set(_errors "")
  foreach(t ${TALMARO_LAYER_TARGETS})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(_sources ${t} SOURCES)
    get_target_property(_dir ${t} SOURCE_DIR)
    # The tests' support is left out: its headers serve the test programs,
    # which link what they include.
    string(FIND "${_dir}/" "${PROJECT_SOURCE_DIR}/tests/" _in_tests)
    if(NOT _sources OR _in_tests EQUAL 0)
      continue()
    endif()
    # Our own sources as they stand: not the generated ones (Qt's moc),
    # which are not there yet.
    set(_paths "")
    foreach(source ${_sources})
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(h|cpp)$")
        continue()
      endif()
      get_filename_component(_path "${source}" ABSOLUTE BASE_DIR "${_dir}")
      string(FIND "${_path}" "${PROJECT_SOURCE_DIR}/" _at)
      if(_at EQUAL 0 AND EXISTS "${_path}")
        list(APPEND _paths "${_path}")
      endif()
    endforeach()
    get_target_property(_direct ${t} LINK_LIBRARIES)
    get_target_property(_interface ${t} INTERFACE_LINK_LIBRARIES)
    string(JOIN ";" _links "${_direct}" "${_interface}")
    string(REGEX MATCHALL "talmaro_[A-Za-z0-9_]+" _linked "${_links}")
    talmaro_unlinked_includes(_found OWN ${t} FOLDERS ${_folders} LINKED ${_linked} SOURCES ${_paths})
    foreach(entry ${_found})
      string(REPLACE "${PROJECT_SOURCE_DIR}/" "" entry "${entry}")
      list(APPEND _errors "${t}: ${entry}, not linked")
    endforeach()
  endforeach()
  if(_errors)
    list(JOIN _errors "\n  " _text)
    message(FATAL_ERROR "Layers (cmake/Layers.cmake): headers included from libraries not linked directly:\n  "
                        "${_text}")
  endif()
endfunction()

talmaro_check_layers()
talmaro_check_includes()
talmaro_check_widget_names()
