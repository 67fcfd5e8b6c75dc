# The pipe's cursors and the line-end converter on arbitrary data cut into arbitrary buffers.
qv_fuzzer(qv_fuzz_pipe_cursors SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipe/pipe_cursors_fuzz.cpp
  LIBS qvpipe_check qvpipe_targets qvpipe_sources qvpipe)
