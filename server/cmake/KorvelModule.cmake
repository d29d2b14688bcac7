# korvel_module(<name> [NEEDS <module>...] [LIBRARIES <library>...] SOURCES <file>...)
#
# Declares the domain module of the folder src/modules/<name>/ as the static library korvel-module-<name>:
# built on the infrastructure, linking the modules whose services it uses (NEEDS) and any outside library.
# The top CMakeLists.txt, from its line in KORVEL_MODULES, embeds the module's migrations
# (migrations/NNNN_name[.sqlite|.postgres].sql), adds its tests (tests/*_test.cpp) and installs it in that order.
function(korvel_module name)
  cmake_parse_arguments(PARSE_ARGV 1 MODULE "" "" "NEEDS;LIBRARIES;SOURCES")
  if(MODULE_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "korvel_module(${name}): unknown arguments ${MODULE_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT MODULE_SOURCES)
    message(FATAL_ERROR "korvel_module(${name}): no SOURCES")
  endif()
  set(target korvel-module-${name})
  add_library(${target} STATIC ${MODULE_SOURCES})
  target_link_libraries(${target} PUBLIC korvel-infra ${MODULE_LIBRARIES})
  foreach(needed IN LISTS MODULE_NEEDS)
    target_link_libraries(${target} PUBLIC korvel-module-${needed})
  endforeach()
  target_precompile_headers(${target} REUSE_FROM korvel-infra)

  # Linked whole with only what it declares: a call into a module missing from NEEDS fails this link.
  if(KORVEL_LAYER_CHECKS)
    add_executable(${target}-check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
    target_link_libraries(${target}-check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  endif()
endfunction()
