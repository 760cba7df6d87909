# Shared compile settings for every target of our own.

add_library(talmaro_options INTERFACE)
target_compile_options(talmaro_options INTERFACE -Wall -Wextra)
if(TALMARO_WERROR)
  target_compile_options(talmaro_options INTERFACE -Werror)
endif()
target_compile_definitions(talmaro_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
  TALMARO_VERSION_STRING="${PROJECT_VERSION}")

if(TALMARO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(talmaro_options INTERFACE ${_san})
  target_link_options(talmaro_options INTERFACE ${_san})
endif()

if(TALMARO_FUZZ)
  # Every library is instrumented for coverage; only the fuzz programs link
  # the fuzzer's own main.
  set(_fz -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(talmaro_options INTERFACE ${_fz})
  target_link_options(talmaro_options INTERFACE -fsanitize=address,undefined)
endif()

# One static library per subsystem folder: every .cpp/.h of the folder
# (not of its sub-folders that are libraries of their own).
function(talmaro_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src)
    # A subsystem folder without code yet: an empty target its users can name.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  # src/ is the one include root: every include names its folder
  # ("database/udmBook.h"), so a reader sees the direction of each one.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE talmaro_options ${ARG_PRIVATE_LIBS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# Precompiled headers for code that uses Qt Core only, and for widget code.
set(TALMARO_PCH_CORE <QString> <QByteArray> <QList> <QHash> <QDateTime> <QObject> <vector> <memory> <functional>)
set(TALMARO_PCH_WIDGETS ${TALMARO_PCH_CORE} <QWidget> <QDialog> <QLabel>)
