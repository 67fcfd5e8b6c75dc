# Archive document benchmark: qv_appdoc_bench loads an archive into the entry tree beside a naive loader
# that makes one blocking main-thread hop per member, and times the filter matcher on long names;
# appdoc/run-bench.sh runs it on the corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/documents/CMakeLists.txt)
  add_executable(qv_appdoc_bench ${CMAKE_CURRENT_LIST_DIR}/appdoc/appdoc_bench.cpp)
  target_link_libraries(qv_appdoc_bench PRIVATE quova_window)
endif()
