# orvane_library(<target> DEPS <libs...>)
# One static library per folder, made of every .cpp and .h in it (sub-folders included).
function(orvane_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# orvane_quick_to_build(<target>)
# Test code is run, not profiled, and a debugging session uses the debug
# build: in the release tree it is compiled at -O1 without debug information,
# which halves its compile time. The libraries it tests keep their flags.
function(orvane_quick_to_build target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g0>")
endfunction()

# orvane_test_headers(<target>)
# The test binaries spend half their compile time reading the same Qt,
# GoogleTest and standard headers: they are compiled once, into the
# precompiled header of orvane_testmain, which every test target reuses
# (its flags are the tests' own). Each source still includes what it uses.
set(ORVANE_TEST_PCH <gtest/gtest.h> <QApplication> <QWidget> <QImage> <QString> <QTemporaryDir> <QFile> <QDir>
    <algorithm> <cmath> <cstdlib> <functional> <fstream> <memory> <string> <vector>)
function(orvane_test_headers target)
  if(ORVANE_TEST_PCH_DONOR AND NOT target STREQUAL ORVANE_TEST_PCH_DONOR)
    target_precompile_headers(${target} REUSE_FROM ${ORVANE_TEST_PCH_DONOR})
  endif()
endfunction()

# orvane_test(<folder> DEPS <libs...>)
# One GoogleTest binary per tests/<folder>, made of every .cpp in it. Its
# fixtures are found through tests/support/Fixtures.h: no test source is
# compiled with a path of the checkout, so a clone in another folder finds
# every object in the compiler cache.
function(orvane_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orvane_testsupport GTest::gtest GTest::gmock orvane_testmain)
  orvane_quick_to_build(${target})
  orvane_test_headers(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# orvane_source_path(<source> <name> <path>)
# Defines Name as the string Path (a file of the build tree) in that one
# source of the current folder only: a path of the checkout on a whole
# target's command lines would make every one of its sources miss the
# compiler cache in a clone in another folder.
function(orvane_source_path source name path)
  set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/${source} APPEND PROPERTY COMPILE_DEFINITIONS "${name}=\"${path}\"")
endfunction()

# The libraries that exist so far, highest layer first: what the benchmarks
# and fuzz targets link.
function(orvane_all_libraries out)
  set(libs)
  foreach(lib orvane_app orvane_macro orvane_hostapi orvane_drawing orvane_formats orvane_document orvane_widgets
              orvane_figures orvane_render orvane_cadimport_core orvane_tintory orvane_geometry orvane_platform)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
