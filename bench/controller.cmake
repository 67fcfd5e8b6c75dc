# Document controller benchmark: qv_controller_bench opens an archive from a local-folder cloud account
# through the controller (download, move into place, open in the archive window, load) with a probe of
# main-thread stalls; controller/run-bench.sh times it beside cp and qvtool list of the same file.
if(TARGET quova_controller)
  add_executable(qv_controller_bench ${CMAKE_CURRENT_LIST_DIR}/controller/controller_bench.cpp)
  set_target_properties(qv_controller_bench PROPERTIES AUTOMOC ON)
  target_link_libraries(qv_controller_bench PRIVATE quova_controller)
endif()
