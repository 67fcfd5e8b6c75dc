# Treeloom benchmark: many small queued uploads to the local-folder service, timed against cp -r of the
# same files and with the resident memory sampled along the way. Run by hand:
#   build/<dir>/bin/treeloom_upload_bench [count] [bytes]
add_executable(treeloom_upload_bench ${CMAKE_CURRENT_LIST_DIR}/treeloom/UploadBench.cpp)
target_link_libraries(treeloom_upload_bench PRIVATE treeloom)
