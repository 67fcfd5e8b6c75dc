# MP3 recompression benchmark: qv_packmp3_bench packs and unpacks a file through the MP3 nodes in memory;
# packmp3/run-bench.sh runs it beside bzip2, xz and 7z on music and speech MP3s and prints the ratios.
if(TARGET qvpackmp3 AND TARGET qvpipe_targets)
  add_executable(qv_packmp3_bench ${CMAKE_CURRENT_LIST_DIR}/packmp3/packmp3_bench.cpp)
  target_link_libraries(qv_packmp3_bench PRIVATE qvpackmp3 qvpipe_targets qvpipe_sources qvpipe qvlib)
  # the C++ runtime linked in: binding its symbols at start-up cost a small file's unpack about 0.8 ms,
  # which the peer, a C program, does not pay and an engine inside the application pays once
  target_link_options(qv_packmp3_bench PRIVATE -static-libstdc++ -static-libgcc)
endif()
