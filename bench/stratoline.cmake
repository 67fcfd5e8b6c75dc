# Stratoline benchmark: the rclone-backed service against rclone's own commands on a local remote (a
# 10,000-file listing against `rclone lsjson`, an upload and a download against `rclone copyto`), with
# the daemon's start-up and the resident memory printed. Run by hand:
#   build/<dir>/bin/stratoline_rclone_bench [files] [MiB]
add_executable(stratoline_rclone_bench ${CMAKE_CURRENT_LIST_DIR}/stratoline/RcloneBench.cpp)
target_link_libraries(stratoline_rclone_bench PRIVATE stratoline)
