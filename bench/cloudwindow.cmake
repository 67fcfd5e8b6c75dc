# Archive window cloud benchmark: qv_cloud_window_bench opens an archive from an rclone local remote in an
# archive window until its rows show, and unzips an archive into a folder of the remote, each beside
# rclone and qvtool doing the same, with the main thread's worst gap; cloudwindow/run-bench.sh runs it on
# a 1 GiB archive and the corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_cloud_window_bench ${CMAKE_CURRENT_LIST_DIR}/cloudwindow/cloud_window_bench.cpp)
  target_link_libraries(qv_cloud_window_bench PRIVATE quova_window_widgets)
  add_dependencies(qv_cloud_window_bench qvtool)
endif()
