# Deflate encoder benchmark at the optimal-parse levels: qv_deflate6_bench encodes a list of files with
# one reused encoder beside zlib in the same run; deflate6/run-tree.sh times the whole tree add beside
# 7z and zip. Run by hand from a Release build.
find_package(ZLIB)
if(TARGET qvdeflate AND ZLIB_FOUND)
  add_executable(qv_deflate6_bench ${CMAKE_CURRENT_LIST_DIR}/deflate6/deflate6_bench.cpp)
  target_link_libraries(qv_deflate6_bench PRIVATE qvdeflate ZLIB::ZLIB)
endif()
