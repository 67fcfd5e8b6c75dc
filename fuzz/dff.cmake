# The duplicate finder's readers: the task file, and the results and ignore files (see fuzz/dff/).
if(TARGET quova_dff)
  qv_fuzzer(qv_fuzz_dff_task_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/dff/task_file_fuzz.cpp LIBS quova_dff)
  qv_fuzzer(qv_fuzz_dff_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/dff/results_fuzz.cpp LIBS quova_dff)
endif()
