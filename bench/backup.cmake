# Backup job benchmark: qv_backup_bench runs one job of a folder through the job runner (windowless, or
# with its progress window for the stall probe); backup/run-bench.sh runs it beside zip -r -6.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/backup/CMakeLists.txt)
  add_executable(qv_backup_bench ${CMAKE_CURRENT_LIST_DIR}/backup/backup_bench.cpp)
  target_link_libraries(qv_backup_bench PRIVATE quova_backup_widgets)
endif()

# Deletion run benchmark: qv_deletion_bench removes a folder as the deletion run does;
# backup/run-deletion-bench.sh runs it beside rm -rf.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/backup/CMakeLists.txt)
  add_executable(qv_deletion_bench ${CMAKE_CURRENT_LIST_DIR}/backup/deletion_bench.cpp)
  target_link_libraries(qv_deletion_bench PRIVATE quova_backup)
endif()

# Deletion schedule list benchmark: qv_deletion_list_bench shows the list over many entries under the
# stall probe (target: no main-thread stall over 50 ms).
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/backup/CMakeLists.txt)
  add_executable(qv_deletion_list_bench ${CMAKE_CURRENT_LIST_DIR}/backup/deletion_list_bench.cpp)
  target_link_libraries(qv_deletion_list_bench PRIVATE quova_backup_widgets quova_doubles)
endif()
