# molvra_public_headers(<target> ROOT <dir> HEADERS <paths below ROOT...>)
#
# The target's users see only the listed headers, under the same include
# paths: each one gets a forwarding header in the build tree, and that folder
# is all the target gives its users. The target itself sees ROOT; its tests add
# ROOT with molvra_private_headers. With tests on, every listed header is also
# compiled alone as a user sees it, so a public header that needs a private one
# breaks the build instead of its first user.
function(molvra_public_headers target)
  cmake_parse_arguments(ARG "" "ROOT" "HEADERS" ${ARGN})
  set(_dir ${CMAKE_BINARY_DIR}/include/${target})
  set(_wanted)
  foreach(_header ${ARG_HEADERS})
    if(NOT EXISTS ${ARG_ROOT}/${_header})
      message(FATAL_ERROR "${target}: public header ${_header} not found in ${ARG_ROOT}")
    endif()
    file(CONFIGURE OUTPUT ${_dir}/${_header}
         CONTENT "#pragma once\n#include \"${ARG_ROOT}/${_header}\"\n")
    list(APPEND _wanted ${_dir}/${_header})
  endforeach()
  # A header taken off the list must stop being reachable.
  file(GLOB_RECURSE _present ${_dir}/*)
  foreach(_file ${_present})
    if(NOT _file IN_LIST _wanted)
      file(REMOVE ${_file})
    endif()
  endforeach()

  target_include_directories(${target} PRIVATE ${ARG_ROOT} INTERFACE $<BUILD_INTERFACE:${_dir}>)

  if(MOLVRA_BUILD_TESTS)
    set(_checks)
    foreach(_header ${ARG_HEADERS})
      string(MAKE_C_IDENTIFIER ${_header} _name)
      set(_check ${CMAKE_CURRENT_BINARY_DIR}/public_headers/${_name}.cpp)
      file(CONFIGURE OUTPUT ${_check} CONTENT "#include \"${_header}\"\n")
      list(APPEND _checks ${_check})
    endforeach()
    add_library(${target}_public_headers OBJECT ${_checks})
    target_link_libraries(${target}_public_headers PRIVATE ${target})
  endif()
endfunction()

# molvra_private_headers(<target> ROOT <dir>)
# A test or benchmark of a library that reaches the headers the library keeps
# to itself; ROOT comes first, so every header resolves to one file.
function(molvra_private_headers target)
  cmake_parse_arguments(ARG "" "ROOT" "" ${ARGN})
  if(TARGET ${target})
    target_include_directories(${target} BEFORE PRIVATE ${ARG_ROOT})
  endif()
endfunction()
