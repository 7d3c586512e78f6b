# One version for the whole release, the project version: the tools print it
# from a generated header, and every Windows binary carries it in a version
# resource (the fields Explorer shows under Properties > Details).
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/kesto_version.h @ONLY)
add_library(kesto_version INTERFACE)
target_include_directories(kesto_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

if(WIN32)
  enable_language(RC)
endif()

# kesto_version_resource(target description): on Windows, compiles a version
# resource with `description` into the executable or DLL `target`.
function(kesto_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(KESTO_RC_TYPE VFT_APP)
    set(KESTO_RC_FILE ${target}${CMAKE_EXECUTABLE_SUFFIX})
  else()
    get_target_property(prefix ${target} PREFIX)
    if(prefix MATCHES "-NOTFOUND$")
      set(prefix ${CMAKE_SHARED_LIBRARY_PREFIX})
    endif()
    set(KESTO_RC_TYPE VFT_DLL)
    set(KESTO_RC_FILE ${prefix}${target}${CMAKE_SHARED_LIBRARY_SUFFIX})
  endif()
  set(KESTO_RC_TARGET ${target})
  set(KESTO_RC_DESCRIPTION ${description})
  set(rc ${PROJECT_BINARY_DIR}/generated/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
