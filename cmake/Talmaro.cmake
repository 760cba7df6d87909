# Shared compile settings for every target of our own.

add_library(talmaro_options INTERFACE)
target_compile_options(talmaro_options INTERFACE -Wall -Wextra)
if(TALMARO_WERROR)
  target_compile_options(talmaro_options INTERFACE -Werror)
endif()
target_compile_definitions(talmaro_options INTERFACE
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
  TALMARO_VERSION_STRING="${PROJECT_VERSION}")

if(TALMARO_SANITIZE OR TALMARO_FUZZ)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(talmaro_options INTERFACE ${_san})
  target_link_options(talmaro_options INTERFACE ${_san})
  # The sanitizers' records of every checked place hold pointers, which a
  # position-independent program relocates at each start, page after page:
  # most of a test's second. Linked at its fixed address, a program starts
  # at once. The code stays position-independent, as Qt requires.
  target_link_options(talmaro_options INTERFACE -no-pie)
endif()

# With the fuzz programs, the libraries of src/ (where every parser of outside
# input lives) and the fuzz programs are instrumented for coverage; only the
# fuzz programs link the fuzzer's own main. Test code is left out, so a build
# of both (the sanitizer build of continuous integration) compiles the
# libraries once for the tests and the fuzzers.
if(TALMARO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TALMARO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  set(TALMARO_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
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
  target_compile_options(${name} PRIVATE ${TALMARO_FUZZ_COVERAGE})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# Precompiled headers for code that uses Qt Core only, and for widget code.
set(TALMARO_PCH_CORE <QString> <QByteArray> <QList> <QHash> <QDateTime> <QObject> <vector> <memory> <functional>)
set(TALMARO_PCH_WIDGETS ${TALMARO_PCH_CORE} <QWidget> <QDialog> <QLabel>)

# Test code. It is compiled without optimisation and, but in a Debug build,
# with line tables only: test code runs little and waits much, and optimising
# it and describing its every variable took most of the build's time. The
# libraries it tests keep the build's own flags.
option(TALMARO_TEST_OPTIMIZE "Compile test code with the build type's optimisation and debug information" OFF)
# What nearly every test unit includes: gtest, Qt's core, widget and test
# headers.
set(TALMARO_PCH_TESTS <gtest/gtest.h> ${TALMARO_PCH_WIDGETS} <QSignalSpy> <QTest> <QSqlQuery> <QDir> <QFile>
    <QTemporaryDir> <QApplication> <QPushButton> <QLineEdit> <QComboBox> <QTableView>)
# A test program's units are compiled in batches (one compiler run a batch),
# which parses the shared headers once a batch instead of once a unit.
option(TALMARO_TEST_UNITY "Compile the units of a test program in batches" ON)
set(TALMARO_TEST_UNITY_BATCH 8 CACHE STRING "Units of a test program compiled together")

# The settings of a test target (PROGRAM: a test program, batched).
function(talmaro_test_settings target)
  cmake_parse_arguments(ARG "PROGRAM" "" "" ${ARGN})
  if(NOT TALMARO_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE -O0 $<$<NOT:$<CONFIG:Debug>>:-g1>)
  endif()
  if(ARG_PROGRAM AND TALMARO_TEST_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TALMARO_TEST_UNITY_BATCH})
    # gcc takes a fixture in an unnamed namespace for a fault once its file
    # is included in a batch rather than compiled as the main file.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
