# Repair benchmark: qv_zip_repair_bench repairs a damaged archive into a new one; zipscan/run-repair-bench.sh
# times it beside `zip -FF` on a 200 MB archive whose central directory is gone.
if(TARGET qvzip)
  add_executable(qv_zip_repair_bench ${CMAKE_CURRENT_LIST_DIR}/zipscan/zip_repair_bench.cpp)
  target_link_libraries(qv_zip_repair_bench PRIVATE qvzip)
endif()
