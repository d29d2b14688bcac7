# Writes a C++ source holding every migration file as a raw string literal.
cmake_minimum_required(VERSION 3.20)
# Inputs: OUTPUT (the .cpp to write) and INPUTS (the migration files, named NNNN_name.sql).
set(delimiter "korvel_sql")
list(SORT INPUTS)
set(entries "")
set(seen_numbers "")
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
  file(READ "${file}" sql)
  string(FIND "${sql}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${name} contains the raw string delimiter")
  endif()
  string(APPEND entries "        {${version}, \"${label}\", R\"${delimiter}(${sql})${delimiter}\"},\n")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from server/migrations at build time; do not edit.
#include \"storage/migrations.h\"

namespace korvel::storage {

const std::vector<Migration>& embedded_migrations() {
    static const std::vector<Migration> migrations = {
${entries}    };
    return migrations;
}

}  // namespace korvel::storage
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
