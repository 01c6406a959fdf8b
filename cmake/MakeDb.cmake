# Creates one Firebird database file from a DDL script with isql-fb (embedded engine).
# cmake -DISQL=... -DGFIX=... -DDDL=... -DOUT=... -DLOCKDIR=... -P MakeDb.cmake
foreach(v ISQL GFIX DDL OUT LOCKDIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "MakeDb.cmake: ${v} not set")
  endif()
endforeach()
file(REMOVE ${OUT})
get_filename_component(outdir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir} ${LOCKDIR})
file(READ ${DDL} body)
set(script "${OUT}.create.sql")
file(WRITE ${script}
  "SET SQL DIALECT 3;\nSET NAMES UTF8;\n"
  "CREATE DATABASE '${OUT}' USER 'SYSDBA' PASSWORD 'quiltbone' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
  "${body}\nCOMMIT;\n")
set(ENV{FIREBIRD_LOCK} ${LOCKDIR})
execute_process(COMMAND ${ISQL} -q -b -ch UTF8 -i ${script}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${script})
if(NOT rc EQUAL 0 OR err MATCHES "Statement failed|error|Error")
  file(REMOVE ${OUT})
  message(FATAL_ERROR "isql failed on ${DDL} (${rc}):\n${out}\n${err}")
endif()
# The engine must never sweep these files on its own (sweep interval 0): after a
# crash a 3.0 sweep can make a killed transaction's rows visible. Every account set
# starts as a copy of these files.
execute_process(COMMAND ${GFIX} -h 0 ${OUT} -user SYSDBA
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gfix -h 0 failed on ${OUT} (${rc}):\n${out}\n${err}")
endif()
