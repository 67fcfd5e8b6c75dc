# Duplicate finder benchmark: qv_dff_bench scans a tree as a task's run does and prints its time, peak
# memory, the bytes it read and its groups, then opens the results window on them (its opening time and
# the main thread's worst gap while it scrolls), or with --manager the task manager's worst stall while
# it runs a task; dff/run-bench.sh runs it beside fdupes and rdfind in the same run.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/dff/CMakeLists.txt)
  add_executable(qv_dff_bench ${CMAKE_CURRENT_LIST_DIR}/dff/dff_bench.cpp)
  target_link_libraries(qv_dff_bench PRIVATE quova_dff_widgets quova_doubles)
endif()
