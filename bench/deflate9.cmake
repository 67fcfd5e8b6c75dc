# Deflate level 9 (the level of backup jobs and of Save as Zip and Zipx): deflate9/run-tree.sh times the
# tree add beside zip -r -6 and zip -r -9 and the encoder alone beside zlib 9, in one run. By hand from
# a Release build:
#   ninja -C build/bench-release qv_deflate9_bench
if(TARGET qv_deflate6_bench)
  add_custom_target(qv_deflate9_bench
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deflate9/run-tree.sh ${CMAKE_BINARY_DIR}
    DEPENDS qvtool qv_deflate6_bench
    USES_TERMINAL
    COMMENT "Deflate level 9 beside zip -6, zip -9 and zlib 9")
endif()
# qv_deflate9_golden prints a fingerprint of the encoder's output for every file of a list and level,
# so that a change meant to leave the output as it was can be checked against the run before it.
if(TARGET qvdeflate)
  add_executable(qv_deflate9_golden ${CMAKE_CURRENT_LIST_DIR}/deflate9/deflate9_golden.cpp)
  target_include_directories(qv_deflate9_golden PRIVATE ${CMAKE_CURRENT_LIST_DIR}/deflate6)
  target_link_libraries(qv_deflate9_golden PRIVATE qvdeflate Threads::Threads)
endif()
