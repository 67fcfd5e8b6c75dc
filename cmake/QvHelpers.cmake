# Helpers every folder uses to declare its library, its tests and its fuzz targets, so that a folder's
# CMakeLists.txt is a short list of files and the build rules (sanitizers, labels, the threaded-test and
# fuzzer aggregate targets) live in one place.

set(QV_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)
get_filename_component(QV_SHARED_DIR ${CMAKE_SOURCE_DIR}/../shared ABSOLUTE)

add_custom_target(qv_threaded_tests)

if(QV_BUILD_TESTS)
  add_library(qv_test_main STATIC ${CMAKE_SOURCE_DIR}/testsupport/QvTestMain.cpp)
  target_link_libraries(qv_test_main PUBLIC GTest::gtest)
  # Shared test helpers are included as "testsupport/<name>.h".
  target_include_directories(qv_test_main PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(qv_test_main PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_SHARED_DIR="${QV_SHARED_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()
add_custom_target(qv_fuzzers)

# qv_engine_library(NAME SOURCES... [LIBS...]): one static library of the engine, linked into qvengine.
function(qv_engine_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR}/engine/include)
  target_compile_definitions(${name} PRIVATE QV_BUILDING_ENGINE=1)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC Threads::Threads ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY QV_ENGINE_LIBS ${name})
endfunction()

# qv_test(NAME SOURCES... [LIBS...] [THREADED]): a GoogleTest executable. THREADED tests also run in the
# ThreadSanitizer build (label "threaded"). Tests run from the source root, with QV_SOURCE_DIR,
# QV_SHARED_DIR and QV_BINARY_DIR in the environment and as compile definitions.
function(qv_test name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "THREADED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qv_test_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_SHARED_DIR="${QV_SHARED_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # One label a test: gtest_discover_tests would split a list of labels into property names.
  set(labels unit)
  if(A_THREADED)
    set(labels threaded)
    add_dependencies(qv_threaded_tests ${name})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()

# qv_fuzzer(NAME SOURCES... [LIBS...]): a libFuzzer target; its seed corpus is fuzz/corpus/NAME.
function(qv_fuzzer name)
  if(NOT QV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(qv_fuzzers ${name})
endfunction()
