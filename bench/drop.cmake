# Drop window benchmark: qv_drop_copy_bench copies a folder's files as the drop window does before its
# add (each alone, on a worker thread, with the main thread's worst gap); drop/run-bench.sh runs it
# beside cp -r of the same files on 2,000 files of 2 GiB, one of them 1 GiB.
if(TARGET quova_documents)
  add_executable(qv_drop_copy_bench ${CMAKE_CURRENT_LIST_DIR}/drop/drop_copy_bench.cpp)
  target_link_libraries(qv_drop_copy_bench PRIVATE quova_documents)
endif()
