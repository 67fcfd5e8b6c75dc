# Archive operations benchmark: qv_appops_bench extracts an archive through the extract operation on a
# loaded document (offscreen, with a recording delegate) and through qvtool extract in the same run;
# appops/run-bench.sh runs it on the corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/documents/CMakeLists.txt)
  add_executable(qv_appops_bench ${CMAKE_CURRENT_LIST_DIR}/appops/appops_bench.cpp)
  target_link_libraries(qv_appops_bench PRIVATE quova_documents)
  add_dependencies(qv_appops_bench qvtool)
endif()

# Add benchmark: qv_add_bench adds a folder to a new Zip archive through the add operation on a document
# (the end of a drop on a new archive, with the main thread's worst gap) beside qvtool add at the same
# method and level and at its own default; appops/run-add-bench.sh runs it on the corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/documents/CMakeLists.txt)
  add_executable(qv_add_bench ${CMAKE_CURRENT_LIST_DIR}/appops/add_bench.cpp)
  target_link_libraries(qv_add_bench PRIVATE quova_documents)
  add_dependencies(qv_add_bench qvtool)
endif()

# Save-as benchmark: qv_saveas_bench saves a Zip archive as Zipx through the save-as operation and
# encrypts every member through the convert-and-protect operation, beside qvtool extract + qvtool add
# of the tree; appops/run-saveas-bench.sh runs it on a `zip -r` of the corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/documents/CMakeLists.txt)
  add_executable(qv_saveas_bench ${CMAKE_CURRENT_LIST_DIR}/appops/saveas_bench.cpp)
  target_link_libraries(qv_saveas_bench PRIVATE quova_documents)
  add_dependencies(qv_saveas_bench qvtool)
endif()
