# Makes the switching database the tests copy: a Firebird 3 database from
# the project's schema script, made with isql-fb through the embedded engine
# (no server), with forced writes off so that the tests' commits do not wait
# on the disk. Its owner is SYSDBA, not whoever builds: the tests connect as
# SYSDBA (ISC_USER), so the tables are theirs whichever user runs them.
#   cmake -DISQL=isql-fb -DGFIX=gfix -DSCHEMA=SwitchingDatabase.sql -DOUT=file.fdb -P MakeSwitchingTemplate.cmake
foreach(var ISQL GFIX SCHEMA OUT)
  if(NOT ${var} OR ${var} MATCHES "NOTFOUND$")
    message(FATAL_ERROR "${var} is not set (isql-fb and gfix come with Debian's firebird3.0-utils)")
  endif()
endforeach()
get_filename_component(_dir ${OUT} DIRECTORY)
set(_work ${OUT}.work)
file(REMOVE_RECURSE ${_work})
file(MAKE_DIRECTORY ${_work}/locks)
file(READ ${SCHEMA} _schema)
file(WRITE ${_work}/create.sql "CREATE DATABASE '${_work}/db.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n${_schema}")
set(ENV{FIREBIRD_LOCK} ${_work}/locks)
execute_process(COMMAND ${ISQL} -q -b -i ${_work}/create.sql RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "isql-fb could not make the switching database: ${_out}")
endif()
execute_process(COMMAND ${GFIX} -write async ${_work}/db.fdb RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "gfix could not set the switching database's writes: ${_out}")
endif()
file(COPY_FILE ${_work}/db.fdb ${OUT})
file(REMOVE_RECURSE ${_work})
