# Thumbnail benchmark: qv_thumbs_bench thumbnails every picture of an archive's top folder through the
# shared preview queue, with the main thread's worst stall, and times a cancel while previews run;
# window/thumbs-run.sh runs it beside unzip of the same members.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_thumbs_bench ${CMAKE_CURRENT_LIST_DIR}/window/thumbs-bench.cpp)
  target_link_libraries(qv_thumbs_bench PRIVATE quova_documents)
endif()
