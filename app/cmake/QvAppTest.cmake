# qv_app_test(NAME SOURCES... [LIBS...] [THREADED] [SERIAL]): a GoogleTest program of the application,
# linking LIBS and the tests' doubles (testsupport/doubles). It runs with the application test main
# (offscreen QApplication, fresh HOME, XDG and TMPDIR folders for every test), from the source root, like
# the engine's tests. SERIAL runs its tests with no other test beside
# them, for a program whose own deadlines a loaded machine would miss.
function(qv_app_test name)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "THREADED;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${A_LIBS} quova_doubles qv_app_test_main GTest::gtest GTest::gmock Threads::Threads)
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

# qv_app_folder_tests(PREFIX LIBS... [SERIAL stems...] [DEPENDS targets...] [DEFINES defs...]): every
# tests/NAME_test.cpp of the calling folder is one test program, PREFIX_NAME_test, linking LIBS;
# NAME_threaded_test.cpp also runs under ThreadSanitizer. DEPENDS are built before the tests (the programs
# they start), DEFINES are compiled into each.
function(qv_app_folder_tests prefix)
  cmake_parse_arguments(A "" "" "LIBS;SERIAL;DEPENDS;DEFINES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    set(options)
    if(stem MATCHES "_threaded_test$")
      list(APPEND options THREADED)
    endif()
    if(stem IN_LIST A_SERIAL)
      list(APPEND options SERIAL)
    endif()
    qv_app_test(${prefix}_${stem} SOURCES ${t} LIBS ${A_LIBS} ${options})
    if(TARGET ${prefix}_${stem})
      if(A_DEPENDS)
        add_dependencies(${prefix}_${stem} ${A_DEPENDS})
      endif()
      if(A_DEFINES)
        target_compile_definitions(${prefix}_${stem} PRIVATE ${A_DEFINES})
      endif()
    endif()
  endforeach()
endfunction()
