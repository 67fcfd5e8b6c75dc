# Update check benchmark: qv_update_check_bench runs a menu check against a loopback update host that
# answers after 5 s and probes the main thread's worst stall meanwhile (limit 50 ms), beside curl
# fetching the same page; updates/run-bench.sh runs it.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/updates/CMakeLists.txt)
  add_executable(qv_update_check_bench ${CMAKE_CURRENT_LIST_DIR}/updates/update_check_bench.cpp
    ${CMAKE_SOURCE_DIR}/app/testsupport/LoopbackHttpServer.cpp)
  target_include_directories(qv_update_check_bench PRIVATE ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(qv_update_check_bench PRIVATE quova_updates_widgets)
endif()
