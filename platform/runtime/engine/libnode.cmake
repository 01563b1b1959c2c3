# V8 from Debian's libnode packages, unpacked into the build tree.
#
# libnode108 conflicts with the machine's own Node, so the packages are fetched with
# `apt-get download` and unpacked with `dpkg -x` instead of being installed. Only their own
# headers are used: the Node headers installed system-wide belong to another V8.
#
# Defines the imported target morvasel::v8.

set(MORVASEL_LIBNODE_PACKAGES libnode108 libnode-dev)
set(MORVASEL_LIBNODE_DIR ${CMAKE_BINARY_DIR}/_deps/libnode)
set(_libnode_root ${MORVASEL_LIBNODE_DIR}/root)
set(_libnode_stamp ${MORVASEL_LIBNODE_DIR}/unpacked.stamp)

function(_morvasel_libnode_download)
  file(REMOVE_RECURSE ${MORVASEL_LIBNODE_DIR})
  file(MAKE_DIRECTORY ${MORVASEL_LIBNODE_DIR}/debs)
  execute_process(COMMAND apt-get download ${MORVASEL_LIBNODE_PACKAGES}
                  WORKING_DIRECTORY ${MORVASEL_LIBNODE_DIR}/debs
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    # A machine whose package lists were never fetched knows no candidate yet.
    message(STATUS "libnode: apt-get download failed (${errors}); refreshing the package lists")
    execute_process(COMMAND apt-get update -q RESULT_VARIABLE result OUTPUT_QUIET)
    execute_process(COMMAND apt-get download ${MORVASEL_LIBNODE_PACKAGES}
                    WORKING_DIRECTORY ${MORVASEL_LIBNODE_DIR}/debs
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "libnode: cannot download ${MORVASEL_LIBNODE_PACKAGES}: ${errors}")
    endif()
  endif()
  file(GLOB debs ${MORVASEL_LIBNODE_DIR}/debs/*.deb)
  list(LENGTH debs count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "libnode: expected two packages in ${MORVASEL_LIBNODE_DIR}/debs, found: ${debs}")
  endif()
  foreach(deb IN LISTS debs)
    execute_process(COMMAND dpkg -x ${deb} ${_libnode_root} RESULT_VARIABLE result ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "libnode: cannot unpack ${deb}: ${errors}")
    endif()
  endforeach()
  file(TOUCH ${_libnode_stamp})
endfunction()

if(NOT EXISTS ${_libnode_stamp})
  message(STATUS "libnode: fetching ${MORVASEL_LIBNODE_PACKAGES} into ${MORVASEL_LIBNODE_DIR}")
  _morvasel_libnode_download()
endif()

set(MORVASEL_V8_INCLUDE_DIR ${_libnode_root}/usr/include/node)
file(GLOB MORVASEL_V8_LIBRARY ${_libnode_root}/usr/lib/*/libnode.so.108)
if(NOT EXISTS ${MORVASEL_V8_INCLUDE_DIR}/v8.h OR NOT MORVASEL_V8_LIBRARY)
  message(FATAL_ERROR "libnode: v8.h or libnode.so.108 missing under ${_libnode_root}; remove ${MORVASEL_LIBNODE_DIR} and configure again")
endif()

add_library(morvasel_v8 SHARED IMPORTED GLOBAL)
# Imported include directories are system ones, so V8's headers do not trip our warning flags.
# The linker finds the library by its full path, and CMake's build RPATH points at its folder.
set_target_properties(morvasel_v8 PROPERTIES
  IMPORTED_LOCATION ${MORVASEL_V8_LIBRARY}
  IMPORTED_SONAME libnode.so.108
  INTERFACE_INCLUDE_DIRECTORIES ${MORVASEL_V8_INCLUDE_DIR})
add_library(morvasel::v8 ALIAS morvasel_v8)
if(MORVASEL_SANITIZE STREQUAL "address")
  # libnode is built without RTTI, so the vptr check cannot find the typeinfo of V8's classes.
  set_property(TARGET morvasel_v8 PROPERTY INTERFACE_COMPILE_OPTIONS -fno-sanitize=vptr)
endif()
