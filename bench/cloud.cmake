# Cloud transfer benchmark: qv_cloud_transfer_bench uploads a folder through the upload operation to an
# rclone remote and downloads it back through the download operation, with the main thread's worst gap;
# cloud/run-bench.sh runs it beside rclone copy of the corpus's many/ tree to a local remote.
if(TARGET quova_cloud_transfers)
  add_executable(qv_cloud_transfer_bench ${CMAKE_CURRENT_LIST_DIR}/cloud/cloud_transfer_bench.cpp)
  target_link_libraries(qv_cloud_transfer_bench PRIVATE quova_cloud_transfers)
endif()
