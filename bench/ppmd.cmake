# PPMd benchmark: qv_ppmd_bench times our encoder and decoder nodes in memory; ppmd/run-bench.sh runs
# them beside 7z (Zip method 98 at the same order and memory) on the shared corpus and prints the ratios.
if(TARGET qvppmd AND TARGET qvpipe_targets)
  add_executable(qv_ppmd_bench ${CMAKE_CURRENT_LIST_DIR}/ppmd/ppmd_bench.cpp)
  target_link_libraries(qv_ppmd_bench PRIVATE qvppmd qvpipe_targets qvpipe_sources qvpipe qvlib)
endif()
