# Job wizard benchmark: qv_backup_wizard_bench loads a job of 10,000 items into the wizard and changes
# pages with the summary rebuilt, against the targets of 0.5 s and 50 ms of main thread.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/ui/backup/QXBackupWindowController.h)
  add_executable(qv_backup_wizard_bench ${CMAKE_CURRENT_LIST_DIR}/backupwizard/wizard_bench.cpp)
  target_link_libraries(qv_backup_wizard_bench PRIVATE quova_backup_widgets)
  target_include_directories(qv_backup_wizard_bench PRIVATE ${CMAKE_SOURCE_DIR})
endif()
