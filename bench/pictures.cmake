# Picture tools benchmark: qv_pictures_bench resizes a folder of photos, combines PDF files into one and
# marks every page of a PDF file; pictures/run-bench.sh runs it beside mogrify and qpdf in the same run.
if(TARGET quova_sharing)
  add_executable(qv_pictures_bench ${CMAKE_CURRENT_LIST_DIR}/pictures/pictures_bench.cpp)
  target_link_libraries(qv_pictures_bench PRIVATE quova_sharing)
endif()
