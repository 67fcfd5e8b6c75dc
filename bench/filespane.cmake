# Files pane benchmark: qv_filespane_bench shows a folder of many files in the icons, list and columns
# views, the flat list of a tree and a folder of pictures with their thumbnails, with the main thread's
# worst stalls; filespane/run-bench.sh runs it beside ls and find in the same run.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/filespane/CMakeLists.txt)
  add_executable(qv_filespane_bench ${CMAKE_CURRENT_LIST_DIR}/filespane/filespane_bench.cpp)
  target_link_libraries(qv_filespane_bench PRIVATE quova_filespane_widgets)
endif()
