# The headers nearly every object includes (the platform's base vocabulary
# and the standard headers under it), precompiled once per target of at least
# ten sources: a smaller target would spend more on the header than it saves.
# Each source still includes what it uses; the build without them
# (-DCORVANA_PCH=OFF) must keep compiling.
set(CORVANA_PCH_HEADERS <chrono> <functional> <map> <memory> <optional> <sstream> <string> <variant> <vector>
    ${CMAKE_SOURCE_DIR}/platform/datetime.h ${CMAKE_SOURCE_DIR}/platform/errors.h
    ${CMAKE_SOURCE_DIR}/platform/stringlist.h ${CMAKE_SOURCE_DIR}/platform/variant.h
    ${CMAKE_SOURCE_DIR}/platform/db/ibx.h)
# corvana_precompile(target [more headers...])
function(corvana_precompile target)
  if(NOT CORVANA_PCH)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(LENGTH srcs n)
  if(n LESS 10)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${CORVANA_PCH_HEADERS} ${ARGN})
endfunction()

# A library made of every source below the given folders (tests, the
# program entry and the entries of small tools in tools/ folders excluded).
# New files are picked up at the next build. A folder with no sources yet (or
# none at all) gives a library of cmake/empty.cpp, so that its link rules can
# be set before its code exists. EXCLUDE names sub-folders (relative to the
# source root) whose sources belong to another target.
function(corvana_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/main/main\\.cpp$")
    list(FILTER found EXCLUDE REGEX "/tools/[^/]+\\.cpp$")
    list(APPEND srcs ${found})
  endforeach()
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${sub}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  corvana_precompile(${name})
endfunction()

# One test program per folder of tests/: every *.cpp in it (but the EXCLUDE
# ones, named relative to the folder), linked to gtest.
function(corvana_test_dir dir)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(name ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${name})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(exe test_${dir})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} corvana_testsupport GTest::gtest GTest::gmock)
  corvana_precompile(${exe} <gtest/gtest.h>)
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CORVANA_TEST_BIN=${CMAKE_BINARY_DIR}" TIMEOUT 300)
endfunction()
