# Cloud transfer benchmark: qv_cloud_transfer_bench uploads a folder through the upload operation to an
# rclone remote and downloads it back through the download operation, with the main thread's worst gap;
# cloud/run-bench.sh runs it beside rclone copy of the corpus's many/ tree to a local remote.
if(TARGET quova_cloud_transfers)
  add_executable(qv_cloud_transfer_bench ${CMAKE_CURRENT_LIST_DIR}/cloud/cloud_transfer_bench.cpp)
  target_link_libraries(qv_cloud_transfer_bench PRIVATE quova_cloud_transfers)
endif()
# qv_cloud_walk_bench times the files pane's background walk of a slow account of many folders with the
# main thread's worst stall; cloud/run-walk-bench.sh runs it.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/program/controller/CMakeLists.txt)
  add_executable(qv_cloud_walk_bench ${CMAKE_CURRENT_LIST_DIR}/cloud/cloud_walk_bench.cpp)
  target_link_libraries(qv_cloud_walk_bench PRIVATE quova_controller)
endif()
