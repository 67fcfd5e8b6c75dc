# Text benchmarks: qvlib_text_bench times UTF-8 decoding and encoding, string copies and file-name
# comparisons, and runs python3's codec on the same bytes for the ratio.
if(TARGET qvlib)
  add_executable(qvlib_text_bench ${CMAKE_CURRENT_LIST_DIR}/qvlib-text/text_bench.cpp)
  target_link_libraries(qvlib_text_bench PRIVATE qvlib)
endif()
