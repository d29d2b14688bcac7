# Writes a C++ source holding the route and event catalogue as a raw string literal.
cmake_minimum_required(VERSION 3.20)
# Inputs: OUTPUT (the .cpp to write) and INPUT (the catalogue's JSON file).
set(delimiter "korvel_catalogue")
file(READ "${INPUT}" catalogue)
string(FIND "${catalogue}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from server/api/catalogue.json at build time; do not edit.
#include \"app/api_catalogue.h\"

namespace korvel::app {

std::string_view api_catalogue() {
    return R\"${delimiter}(${catalogue})${delimiter}\";
}

}  // namespace korvel::app
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
