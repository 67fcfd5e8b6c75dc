# The backup job file's reader (see fuzz/backup/job_file_fuzz.cpp).
if(TARGET quova_backup)
  qv_fuzzer(qv_fuzz_backup_job_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup/job_file_fuzz.cpp LIBS quova_backup)
endif()
