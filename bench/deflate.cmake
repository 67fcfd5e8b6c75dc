# Deflate benchmarks: qv_deflate_bench times our Inflate and Deflate in memory; deflate/run-bench.sh
# runs it beside libdeflate-gunzip, gzip, pigz and 7z on the shared corpus and prints the ratios.
if(TARGET qvdeflate)
  add_executable(qv_deflate_bench ${CMAKE_CURRENT_LIST_DIR}/deflate/deflate_bench.cpp)
  target_link_libraries(qv_deflate_bench PRIVATE qvdeflate)
endif()
