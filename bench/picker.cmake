# Cloud picker benchmark: qv_picker_bench shows a local-folder account folder of many files in the
# picker's icon, list and column views until painted, and scrolls each to the end, with the main
# thread's worst stall; picker/run-bench.sh runs it beside `ls -f | wc -l` of the folder.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/picker/CMakeLists.txt)
  add_executable(qv_picker_bench ${CMAKE_CURRENT_LIST_DIR}/picker/picker_bench.cpp)
  target_link_libraries(qv_picker_bench PRIVATE quova_cloud_picker_widgets)
endif()
