# Pipe benchmark: qv_pipe_bench copies a file through file source -> CRC-32/progress -> file target;
# pipe/run-bench.sh times it beside cat and cp on the same file (page cache) and prints the ratios.
if(TARGET qvpipe_check AND TARGET qvpipe_targets)
  add_executable(qv_pipe_bench ${CMAKE_CURRENT_LIST_DIR}/pipe/pipe_bench.cpp)
  target_link_libraries(qv_pipe_bench PRIVATE qvpipe_check qvpipe_targets qvpipe_sources qvpipe qvlib)
endif()
