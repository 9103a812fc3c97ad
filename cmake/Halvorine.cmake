# halv_add_subsystem(<name> [DIRS <subfolders...>])
# Makes the static library halv_<name> from every .cpp in the current folder
# (and the named subfolders), so that new sources need no build edit.
function(halv_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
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
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets
    PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
  set_property(GLOBAL APPEND PROPERTY HALV_SUBSYSTEM_LIBS ${target})
endfunction()

# halv_add_test_folder(<name>) makes the test executable test_<name> from every
# .cpp in the current folder and registers each GoogleTest case with CTest.
function(halv_add_test_folder name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE halv_all halv_testsupport GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    HALV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
