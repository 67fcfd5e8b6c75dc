# LHA benchmark driver: qv_lha_bench adds one file to a new archive, tests or extracts an archive through
# LhArchive; lha/run-bench.sh times it beside jlha, lhasa and bsdtar.
if(TARGET qvlha)
  add_executable(qv_lha_bench ${CMAKE_CURRENT_LIST_DIR}/lha/lha_bench.cpp)
  target_link_libraries(qv_lha_bench PRIVATE qvlha)
endif()
