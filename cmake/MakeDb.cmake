# Creates one Firebird database file with isql-fb (embedded engine): the version
# table (VERSION_SQL), then every upgrade step of STEPS (NNNN_name.sql, in the order
# of their numbers) from version 0, each followed by the version it reaches. The
# program upgrades an older database by running the same files (SchemaUpgrade.h),
# so a new database and an upgraded one end alike.
# cmake -DISQL=... -DGFIX=... -DSTEPS=... -DVERSION_SQL=... -DOUT=... -DLOCKDIR=... -P MakeDb.cmake
foreach(v ISQL GFIX STEPS VERSION_SQL OUT LOCKDIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "MakeDb.cmake: ${v} not set")
  endif()
endforeach()
file(REMOVE ${OUT})
get_filename_component(outdir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir} ${LOCKDIR})
file(READ ${VERSION_SQL} body)
string(APPEND body "INSERT INTO sjkbb (id, bbh) VALUES (1, 0);\nCOMMIT;\n")
file(GLOB step_files ${STEPS}/[0-9][0-9][0-9][0-9]_*.sql)
list(SORT step_files)
set(expected 1)
foreach(step ${step_files})
  get_filename_component(step_name ${step} NAME)
  string(SUBSTRING "${step_name}" 0 4 number)
  math(EXPR number "${number} + 0")
  if(NOT number EQUAL expected)
    message(FATAL_ERROR "MakeDb.cmake: step ${step_name} where step ${expected} was expected")
  endif()
  file(READ ${step} step_body)
  string(APPEND body "${step_body}\nCOMMIT;\nUPDATE sjkbb SET bbh = ${number};\nCOMMIT;\n")
  math(EXPR expected "${expected} + 1")
endforeach()
# The default print templates go into the table dymb of the databases that hold
# it: every *.fr3 of TEMPLATES under the type its file name gives, named
# "默认模板". The bytes go in as hex literals cast to a blob in pieces, since one
# literal cannot hold a large template.
set(template_inserts "")
if(DEFINED TEMPLATES AND body MATCHES "CREATE TABLE dymb")
  file(GLOB fr3_files ${TEMPLATES}/*.fr3)
  list(SORT fr3_files)
  foreach(fr3 ${fr3_files})
    get_filename_component(mblx ${fr3} NAME_WE)
    file(READ ${fr3} hex HEX)
    string(LENGTH "${hex}" hex_len)
    set(value "")
    set(pos 0)
    while(pos LESS hex_len)
      string(SUBSTRING "${hex}" ${pos} 16000 piece)
      if(value STREQUAL "")
        set(value "CAST(x'${piece}' AS BLOB SUB_TYPE 0)")
      else()
        string(APPEND value " || x'${piece}'")
      endif()
      math(EXPR pos "${pos} + 16000")
    endwhile()
    string(APPEND template_inserts "INSERT INTO dymb (mblx, mbm, mb) VALUES ('${mblx}', '默认模板', ${value});\n")
  endforeach()
endif()
set(script "${OUT}.create.sql")
file(WRITE ${script}
  "SET SQL DIALECT 3;\nSET NAMES UTF8;\n"
  "CREATE DATABASE '${OUT}' USER 'SYSDBA' PASSWORD 'quiltbone' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n"
  "${body}\n${template_inserts}COMMIT;\n")
set(ENV{FIREBIRD_LOCK} ${LOCKDIR})
execute_process(COMMAND ${ISQL} -q -b -ch UTF8 -i ${script}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE ${script})
if(NOT rc EQUAL 0 OR err MATCHES "Statement failed|error|Error")
  file(REMOVE ${OUT})
  message(FATAL_ERROR "isql failed on ${STEPS} (${rc}):\n${out}\n${err}")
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
# An account set's statistics read years of notes and lines: the engine's default
# page cache (2048 pages) rereads them from the file at every statement. The cache
# size lives in the database header, so every account set copied from the template
# keeps it: 32768 pages of 8 KiB hold five years of a busy business's notes.
if(body MATCHES "CREATE TABLE shdzb")
  execute_process(COMMAND ${GFIX} -buffers 32768 ${OUT} -user SYSDBA
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "gfix -buffers failed on ${OUT} (${rc}):\n${out}\n${err}")
  endif()
endif()
