# Sidebar benchmark: qv_sidebar_bench reopens a recent cloud archive of a local-folder account of many
# folders through an archive window's sidebar, beside a plain walk of the account down to the archive,
# with the main thread's worst stall; sidebar/run-bench.sh runs it.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/sidebar/CMakeLists.txt)
  add_executable(qv_sidebar_bench ${CMAKE_CURRENT_LIST_DIR}/sidebar/sidebar_bench.cpp)
  target_link_libraries(qv_sidebar_bench PRIVATE quova_controller)
endif()
