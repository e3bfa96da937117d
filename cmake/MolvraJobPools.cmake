# A unit that includes CGAL's mesh processing takes over 2 GB to compile, so
# the targets that use CGAL compile in a Ninja pool of their own, sized from
# the memory: a machine with many cores and little memory would otherwise run
# out of it. scripts/build.sh passes MOLVRA_HEAVY_JOBS from /proc/meminfo.
set(MOLVRA_HEAVY_JOBS "" CACHE STRING
    "Parallel compile jobs of the CGAL-heavy targets (empty: from the machine's memory)")
set(MOLVRA_HEAVY_JOB_MIB 2560)

if(MOLVRA_HEAVY_JOBS MATCHES "^[1-9][0-9]*$")
  set(_molvra_heavy_jobs ${MOLVRA_HEAVY_JOBS})
else()
  cmake_host_system_information(RESULT _molvra_total_mib QUERY TOTAL_PHYSICAL_MEMORY)
  math(EXPR _molvra_heavy_jobs "${_molvra_total_mib} / ${MOLVRA_HEAVY_JOB_MIB}")
  if(_molvra_heavy_jobs LESS 1)
    set(_molvra_heavy_jobs 1)
  endif()
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS molvra_heavy=${_molvra_heavy_jobs})
message(STATUS "CGAL-heavy targets compile at most ${_molvra_heavy_jobs} at a time")

# Puts every target below `dir` that links CGAL into the pool; called once all
# targets exist, so a new CGAL user needs no entry here.
function(molvra_pool_heavy_targets dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(_libs ${_target} LINK_LIBRARIES)
    if(_libs AND "CGAL::CGAL" IN_LIST _libs)
      set_property(TARGET ${_target} PROPERTY JOB_POOL_COMPILE molvra_heavy)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir ${_subdirs})
    molvra_pool_heavy_targets(${_subdir})
  endforeach()
endfunction()
