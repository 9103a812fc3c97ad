# halv_add_subsystem(<name> [DIRS <subfolders...>])
# Makes the static library halv_<name> from every .cpp in the current folder
# and the named subfolders, so that new sources need no build edit. The
# library links nothing by itself: each folder's CMakeLists.txt names what
# its layer may use (see docs/architecture.md, "Layers").
function(halv_add_subsystem name)
  cmake_parse_arguments(ARG "UPPER" "" "DIRS" ${ARGN})
  set(globs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(d IN LISTS ARG_DIRS)
    list(APPEND globs "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  set(target halv_${name})
  if(NOT sources)
    # Headers only so far: nothing to link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  if(ARG_UPPER)
    halv_use_precompiled_headers(${target} UPPER)
  else()
    halv_use_precompiled_headers(${target})
  endif()
  # Every library of the program, for whoever builds all of them alike.
  set_property(GLOBAL APPEND PROPERTY HALV_SUBSYSTEM_LIBS ${target})
endfunction()

# halv_add_upper_subsystem(<name> [DIRS ...]) makes one library of the
# upper circle (application, document, view, frame and the subsystems they
# call): it stands on core and platform, and joins the link group in which
# the circle's libraries resolve each other's symbols. None of them includes
# Qt: they reach the window system through platform's own calls.
function(halv_add_upper_subsystem name)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  halv_add_subsystem(${name} UPPER DIRS ${ARG_DIRS})
  set(target halv_${name})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    # Headers only so far: nothing joins the link group.
    target_link_libraries(${target} INTERFACE halv_core halv_platform)
    return()
  endif()
  target_link_libraries(${target} PUBLIC halv_core halv_platform)
  set_property(GLOBAL APPEND PROPERTY HALV_UPPER_LIBS ${target})
endfunction()

# The shared precompiled header: the standard headers nearly every source
# includes. Qt headers are left out on purpose, since only platform/ may
# include them; platform adds its own on top (see platform/CMakeLists.txt).
set(HALV_STD_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional>
  <memory> <span> <string> <string_view> <utility> <vector>)

# Off by default: measured with GCC and debug information, the precompiled
# headers (69 MB for the standard headers, 165 MB with Qt's) cost as much
# system time to load as they save in parsing, and they are not
# reproducible, so every rebuild of one misses ccache for all its users.
option(HALV_PRECOMPILED_HEADERS "Build with precompiled standard, Qt and GoogleTest headers" OFF)

# The central headers of the upper circle (none includes Qt), precompiled
# for its libraries and for the test folders that stand on the whole
# program: most of their sources include them, and parsing them took a
# third of a library source's compile and half of a test source's.
set(HALV_UPPER_PCH_HEADERS [["document/halvdoc.h"]] [["app/halvapp.h"]] [["frame/mainframe.h"]])

# halv_use_precompiled_headers(<target> [UPPER]): the lower libraries but
# platform reuse one precompiled header of the standard headers, built for
# halv_core, and the upper circle's libraries (UPPER) one that adds its
# central headers, built for the first of them, so each is compiled once
# per build; platform's has the Qt headers besides, the tests' have
# GoogleTest (see halv_add_test_folder). With ccache, compiles that use them
# stay cacheable when its sloppiness allows precompiled headers (set below
# for a ccache launcher).
function(halv_use_precompiled_headers target)
  cmake_parse_arguments(ARG "UPPER" "" "" ${ARGN})
  if(NOT HALV_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(kind ${target} TYPE)
  if(ARG_UPPER)
    get_property(owner GLOBAL PROPERTY HALV_UPPER_PCH_OWNER)
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${target} PRIVATE ${HALV_STD_PCH_HEADERS} ${HALV_UPPER_PCH_HEADERS})
      set_property(GLOBAL PROPERTY HALV_UPPER_PCH_OWNER ${target})
    endif()
  elseif(kind STREQUAL "EXECUTABLE")
    # An executable is compiled position-independent as an executable
    # (-fPIE), the libraries as libraries (-fPIC): clang refuses a
    # precompiled header made the other way, so an executable has its own.
    target_precompile_headers(${target} PRIVATE ${HALV_STD_PCH_HEADERS})
  elseif(target STREQUAL "halv_core")
    target_precompile_headers(${target} PRIVATE ${HALV_STD_PCH_HEADERS})
  elseif(NOT target STREQUAL "halv_platform")
    target_precompile_headers(${target} REUSE_FROM halv_core)
  endif()
endfunction()

if(HALV_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# 1 (the default) registers every GoogleTest case as a CTest test of its
# own; N > 1 registers each test program as N tests that split its cases
# (the sanitized build of the test command, where a process start costs
# seconds).
set(HALV_TEST_SHARDS 1 CACHE STRING "CTest tests per test program (1: one per case)")
set(HALV_TEST_SHARD_TIMEOUT 1800 CACHE STRING "Seconds one shard of a test program may take")

# Compile options that the test and benchmark sources get after the build
# type's flags. The sanitized test command gives -O0: the code under test
# stays optimised in the libraries, and a test source compiles in half the
# time.
set(HALV_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options of the test and benchmark sources")

# halv_add_test_folder(<name> [LINK <targets...>] [OWN_PROCESS <cases...>])
# makes the test executable test_<name> from every .cpp in the current
# folder and its subfolders and registers each GoogleTest case with CTest.
# LINK: the libraries under test (default: the whole program, halv_all).
# OWN_PROCESS: cases that must not share their process with other cases
# (see HALV_TEST_SHARDS).
function(halv_add_test_folder name)
  cmake_parse_arguments(ARG "" "" "LINK;OWN_PROCESS" ${ARGN})
  set(upper FALSE)
  if(NOT ARG_LINK)
    # A few upper tests still drive widgets or build pictures through Qt
    # directly (scripts/check-layers.py lists them).
    set(ARG_LINK halv_all Qt6::Widgets Qt6::Gui Qt6::Core)
    set(upper TRUE)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  # halv_testsupport brings the entry point (tests/support/testmain.cpp).
  target_link_libraries(${target} PRIVATE ${ARG_LINK} halv_testsupport GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    HALV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  target_compile_options(${target} PRIVATE ${HALV_TEST_COMPILE_OPTIONS})
  if(HALV_PRECOMPILED_HEADERS)
    # Not reused from halv_testsupport: see halv_use_precompiled_headers.
    # The folders that stand on the whole program also precompile its
    # central headers and the application fixture.
    set(project_headers)
    if(upper)
      set(project_headers ${HALV_UPPER_PCH_HEADERS} [["support/appfixture.h"]])
    endif()
    target_precompile_headers(${target} PRIVATE ${HALV_STD_PCH_HEADERS} <gtest/gtest.h> ${project_headers})
  endif()
  if(HALV_TEST_SHARDS GREATER 1)
    # Each program runs as HALV_TEST_SHARDS processes, every one taking its
    # share of the cases (GoogleTest's sharding), so ctest spreads one
    # program over the cores without starting a process per case.
    # OWN_PROCESS names cases that need a process of their own (one that
    # makes its application on a window system of its choosing): they run
    # alone, each as its own test, and the shards leave them out.
    set(filter "")
    if(ARG_OWN_PROCESS)
      list(JOIN ARG_OWN_PROCESS ":" alone)
      set(filter "--gtest_filter=-${alone}")
      foreach(case IN LISTS ARG_OWN_PROCESS)
        add_test(NAME ${target}.${case} COMMAND ${target} --gtest_brief=1 --gtest_filter=${case})
        set_tests_properties(${target}.${case} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
          TIMEOUT ${HALV_TEST_SHARD_TIMEOUT})
      endforeach()
    endif()
    math(EXPR last "${HALV_TEST_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${target}.shard${i} COMMAND ${target} --gtest_brief=1 ${filter})
      set_tests_properties(${target}.shard${i} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${HALV_TEST_SHARDS};GTEST_SHARD_INDEX=${i}"
        TIMEOUT ${HALV_TEST_SHARD_TIMEOUT})
    endforeach()
  else()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
