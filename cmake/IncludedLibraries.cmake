# The libraries of ours whose headers a source includes, and those of them
# the source's library does not link. A header is known by its library's
# folder under the include root ("platform/TitleBar.h" is in "platform",
# talmaro_platform's); of two folders that hold the header, the deeper one
# names its library ("control/core" inside "control"). Only quoted includes
# count: a system header ("<QString>") is nobody's of ours.
#
# Used by talmaro_check_includes (cmake/Layers.cmake) when the tree is
# configured, and as a script by the tests:
#
#   cmake "-DFOLDERS=<folder>=<library>;..." -DOWN=<library> "-DLINKED=<library;...>"
#         "-DSOURCES=<a.cpp;b.h>" -P cmake/IncludedLibraries.cmake
#
# which fails, naming each source, include and library, when a source
# includes a header of a library other than OWN that is not among LINKED,
# and otherwise says "every included library linked in N sources".

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.20)
endif()

# One entry "<source>: \"<include>\" of <library>" for each include of the
# Sources of a library of the Folders ("<folder>=<library>" each) other than
# Own and not among Linked.
function(talmaro_unlinked_includes out)
  cmake_parse_arguments(ARG "" "OWN" "FOLDERS;LINKED;SOURCES" ${ARGN})
  set(_found "")
  foreach(source ${ARG_SOURCES})
    file(STRINGS "${source}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${_lines})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" _include "${line}")
      set(_owner "")
      set(_owner_folder "")
      foreach(pair ${ARG_FOLDERS})
        string(FIND "${pair}" "=" _eq)
        string(SUBSTRING "${pair}" 0 ${_eq} _folder)
        math(EXPR _after "${_eq} + 1")
        string(SUBSTRING "${pair}" ${_after} -1 _library)
        string(LENGTH "${_folder}" _length)
        string(LENGTH "${_owner_folder}" _best)
        string(FIND "${_include}" "${_folder}/" _at)
        if(_at EQUAL 0 AND _length GREATER _best)
          set(_owner "${_library}")
          set(_owner_folder "${_folder}")
        endif()
      endforeach()
      if(_owner AND NOT _owner STREQUAL ARG_OWN AND NOT _owner IN_LIST ARG_LINKED)
        list(APPEND _found "${source}: \"${_include}\" of ${_owner}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  talmaro_unlinked_includes(_found OWN "${OWN}" FOLDERS ${FOLDERS} LINKED ${LINKED} SOURCES ${SOURCES})
  if(_found)
    list(JOIN _found "\n  " _text)
    message(FATAL_ERROR "includes of libraries not linked:\n  ${_text}")
  endif()
  list(LENGTH SOURCES _count)
  message(STATUS "every included library linked in ${_count} sources")
endif()
