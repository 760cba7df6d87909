# The widget classes a header names. A library without windows (NO_WIDGETS
# in cmake/Layers.cmake) keeps windows out of its headers too: none of them
# names a class of Qt Widgets, not even in a forward declaration or a
# comment, so that no widget-taking function hides in a data module (it
# belongs to a widget library above it, such as src/database_ui).
#
# The widget classes are every class header of Qt's QtWidgets include
# folder, and QAction and QActionGroup, which Qt 6 keeps in Qt Gui but which
# belong to the menus and buttons of windows.
#
# Used by talmaro_check_widget_names (cmake/Layers.cmake) when the tree is
# configured, and as a script by the tests:
#
#   cmake -DWIDGETS_DIR=<QtWidgets include folder> [-DHEADERS=<a.h;b.h>] [-DDIRS=<folder;folder>]
#         -P cmake/WidgetNames.cmake
#
# which looks at the Headers and at every header (*.h) in the Dirs as they
# are when it runs, fails, naming each header and its widget classes, when
# any is named, and otherwise says "no widget class named in N headers".

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.20)
endif()

# The QtWidgets include folder of the Qt6::Widgets target (empty when none).
function(talmaro_qt_widgets_dir out)
  set(_dir "")
  if(TARGET Qt6::Widgets)
    get_target_property(_includes Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    foreach(entry ${_includes})
      if(entry MATCHES "/QtWidgets$" AND IS_DIRECTORY "${entry}")
        set(_dir "${entry}")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${_dir}" PARENT_SCOPE)
endfunction()

# The widget class names: the class headers of Dir, QAction and QActionGroup.
function(talmaro_widget_classes dir out)
  file(GLOB _names RELATIVE "${dir}" "${dir}/Q*")
  list(FILTER _names INCLUDE REGEX "^Q[A-Z][A-Za-z0-9]*$")
  list(APPEND _names QAction QActionGroup)
  list(REMOVE_DUPLICATES _names)
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

# One entry "<header>: QName, QName" for each of Headers that names any of
# Classes.
function(talmaro_widget_names_in out classes)
  set(_found "")
  foreach(header ${ARGN})
    file(READ "${header}" _text)
    string(REGEX MATCHALL "Q[A-Z][A-Za-z0-9]*" _tokens "${_text}")
    list(REMOVE_DUPLICATES _tokens)
    set(_named "")
    foreach(token ${_tokens})
      if(token IN_LIST classes)
        list(APPEND _named ${token})
      endif()
    endforeach()
    if(_named)
      list(SORT _named)
      list(JOIN _named ", " _names)
      list(APPEND _found "${header}: ${_names}")
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT IS_DIRECTORY "${WIDGETS_DIR}")
    message(FATAL_ERROR "WidgetNames: WIDGETS_DIR \"${WIDGETS_DIR}\" is not the QtWidgets include folder")
  endif()
  talmaro_widget_classes("${WIDGETS_DIR}" _classes)
  set(_headers ${HEADERS})
  foreach(dir ${DIRS})
    file(GLOB _in_dir "${dir}/*.h")
    list(APPEND _headers ${_in_dir})
  endforeach()
  talmaro_widget_names_in(_found "${_classes}" ${_headers})
  if(_found)
    list(JOIN _found "\n  " _text)
    message(FATAL_ERROR "headers that name widget classes:\n  ${_text}")
  endif()
  list(LENGTH _headers _count)
  message(STATUS "no widget class named in ${_count} headers")
endif()
