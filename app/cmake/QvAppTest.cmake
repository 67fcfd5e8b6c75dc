# qv_app_test(NAME SOURCES... [LIBS...] [THREADED] [SERIAL]): a GoogleTest program of the application. It
# runs with the application test main (offscreen QApplication, fresh HOME, XDG and TMPDIR folders for every
# test), from the source root, like the engine's tests. SERIAL runs its tests with no other test beside
# them, for a program whose own deadlines a loaded machine would miss.
function(qv_app_test name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "THREADED;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${A_LIBS} qv_app_test_main GTest::gtest GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_SHARED_DIR="${QV_SHARED_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(labels unit)
  if(A_THREADED)
    set(labels threaded)
    add_dependencies(qv_threaded_tests ${name})
  endif()
  set(serial FALSE)
  if(A_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL ${serial})
endfunction()
