# Read-only archive benchmark: qv_readonly_bench loads and extracts gzip, xz, bzip2 and tar archives;
# readonly/run-bench.sh times it beside gzip -dc, xz -dc, bzip2 -dc and GNU tar on the same files and
# prints the ratios.
if(TARGET qvgzip AND TARGET qvtar AND TARGET qvxzfile AND TARGET qvbzip2file AND TARGET qvzfile)
  add_executable(qv_readonly_bench ${CMAKE_CURRENT_LIST_DIR}/readonly/readonly_bench.cpp)
  target_link_libraries(qv_readonly_bench PRIVATE qvgzip qvtar qvxzfile qvbzip2file qvzfile)
endif()
