# Damaged-archive scan benchmark: qv_zip_scan_bench scans an archive for members; zipscan/run-bench.sh
# makes a 200 MB archive, removes its central directory, and times the scan beside `zip -FF`.
if(TARGET qvzip)
  add_executable(qv_zip_scan_bench ${CMAKE_CURRENT_LIST_DIR}/zipscan/zip_scan_bench.cpp)
  target_link_libraries(qv_zip_scan_bench PRIVATE qvzip)
endif()
