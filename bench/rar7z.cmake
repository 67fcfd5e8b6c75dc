# 7z extraction benchmark: qv_7z_bench extracts an archive through the engine's 7z reader (the same
# outside module the 7z tool uses); rar7z/run-bench.sh runs it beside "7z x" on the same archive and
# prints the ratio.
if(TARGET qv7z)
  add_executable(qv_7z_bench ${CMAKE_CURRENT_LIST_DIR}/rar7z/sevenzip_bench.cpp)
  target_link_libraries(qv_7z_bench PRIVATE qv7z)
  target_compile_definitions(qv_7z_bench PRIVATE QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()
