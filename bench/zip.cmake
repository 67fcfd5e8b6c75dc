# Zip listing benchmark: qv_zip_list_bench loads and lists an archive; zip/run-bench.sh times it beside
# `unzip -l` on archives of 50,000 and 100,000 members and prints the ratio and the memory per member.
if(TARGET qvzip AND TARGET qvwrappers)
  add_executable(qv_zip_list_bench ${CMAKE_CURRENT_LIST_DIR}/zip/zip_list_bench.cpp)
  target_link_libraries(qv_zip_list_bench PRIVATE qvzip qvwrappers)
endif()
