# Writes a C++ source holding every migration file as a raw string literal.
cmake_minimum_required(VERSION 3.20)
# Inputs: OUTPUT (the .cpp to write), INPUTS (the base sequence, server/migrations/NNNN_name.sql), MODULES
# (the module list, in order) and MODULE_INPUTS (the files of src/modules/<module>/migrations/: NNNN_name.sql,
# or NNNN_name.sqlite.sql and/or NNNN_name.postgres.sql for a change the engines make each their own way).
set(delimiter "korvel_sql")

# The file's text as a raw string literal, in `result`.
function(sql_literal file result)
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" sql)
  string(FIND "${sql}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${name} contains the raw string delimiter")
  endif()
  set(${result} "R\"${delimiter}(${sql})${delimiter}\"" PARENT_SCOPE)
endfunction()

set(base_entries "")
set(seen_numbers "")
list(SORT INPUTS)
foreach(file IN LISTS INPUTS)
  get_filename_component(name "${file}" NAME)
  if(NOT name MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)\\.sql$")
    message(FATAL_ERROR "Migration file name must look like 0001_name.sql: ${name}")
  endif()
  set(number "${CMAKE_MATCH_1}")
  set(label "${CMAKE_MATCH_2}")
  if(number IN_LIST seen_numbers)
    message(FATAL_ERROR "Two migrations share the number ${number}")
  endif()
  list(APPEND seen_numbers "${number}")
  math(EXPR version "${number}")
  sql_literal("${file}" sql)
  string(APPEND base_entries "        {${version}, \"${label}\", ${sql}},\n")
endforeach()

set(module_entries "")
list(SORT MODULE_INPUTS)
foreach(module IN LISTS MODULES)
  set(numbers "")
  foreach(file IN LISTS MODULE_INPUTS)
    if(NOT file MATCHES "/modules/${module}/migrations/[^/]+$")
      continue()
    endif()
    get_filename_component(name "${file}" NAME)
    if(NOT name MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)(\\.sqlite|\\.postgres)?\\.sql$")
      message(FATAL_ERROR
        "${module}: a migration file name must look like 0001_name.sql, 0001_name.sqlite.sql or 0001_name.postgres.sql: ${name}")
    endif()
    set(number "${CMAKE_MATCH_1}")
    set(kind "all")
    if(CMAKE_MATCH_3 STREQUAL ".sqlite")
      set(kind "sqlite")
    elseif(CMAKE_MATCH_3 STREQUAL ".postgres")
      set(kind "postgres")
    endif()
    if(DEFINED label_${number} AND NOT label_${number} STREQUAL CMAKE_MATCH_2)
      message(FATAL_ERROR "${module}: two migrations share the number ${number}")
    endif()
    if(DEFINED file_${number}_${kind})
      message(FATAL_ERROR "${module}: two migrations share the number ${number}")
    endif()
    set(label_${number} "${CMAKE_MATCH_2}")
    set(file_${number}_${kind} "${file}")
    list(APPEND numbers "${number}")
  endforeach()
  list(REMOVE_DUPLICATES numbers)
  foreach(number IN LISTS numbers)
    math(EXPR version "${number}")
    if(DEFINED file_${number}_all)
      if(DEFINED file_${number}_sqlite OR DEFINED file_${number}_postgres)
        message(FATAL_ERROR "${module}: migration ${number} is both for every engine and for one")
      endif()
      sql_literal("${file_${number}_all}" sql)
      string(APPEND module_entries "        {${version}, \"${label_${number}}\", ${sql}, \"${module}\"},\n")
    else()
      set(sqlite "{}")
      set(postgres "{}")
      if(DEFINED file_${number}_sqlite)
        sql_literal("${file_${number}_sqlite}" sqlite)
      endif()
      if(DEFINED file_${number}_postgres)
        sql_literal("${file_${number}_postgres}" postgres)
      endif()
      string(APPEND module_entries
        "        {${version}, \"${label_${number}}\", {}, \"${module}\", true, ${sqlite}, ${postgres}},\n")
    endif()
    unset(label_${number})
    unset(file_${number}_all)
    unset(file_${number}_sqlite)
    unset(file_${number}_postgres)
  endforeach()
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from server/migrations and src/modules/*/migrations at build time; do not edit.
#include \"storage/migrations.h\"

namespace korvel::storage {

const std::vector<Migration>& embedded_migrations() {
    static const std::vector<Migration> migrations = {
${base_entries}    };
    return migrations;
}

const std::vector<Migration>& embedded_module_migrations() {
    static const std::vector<Migration> migrations = {
${module_entries}    };
    return migrations;
}

}  // namespace korvel::storage
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
