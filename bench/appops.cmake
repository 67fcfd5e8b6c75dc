# Archive operations benchmark: qv_appops_bench extracts an archive through the extract operation on a
# loaded document (offscreen, with a recording delegate) and through qvtool extract in the same run;
# appops/run-bench.sh runs it on the corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/documents/CMakeLists.txt)
  add_executable(qv_appops_bench ${CMAKE_CURRENT_LIST_DIR}/appops/appops_bench.cpp)
  target_link_libraries(qv_appops_bench PRIVATE quova_documents)
  add_dependencies(qv_appops_bench qvtool)
endif()
