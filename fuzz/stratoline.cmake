# rclone's answers as Stratoline reads them: listings, errors, remote lists, times, versions (see
# fuzz/stratoline/rclone_answers_fuzz.cpp).
find_package(nlohmann_json 3 REQUIRED)
qv_fuzzer(stratoline_rclone_answers_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/stratoline/rclone_answers_fuzz.cpp
  LIBS stratoline nlohmann_json::nlohmann_json)
if(TARGET stratoline_rclone_answers_fuzzer)
  target_include_directories(stratoline_rclone_answers_fuzzer PRIVATE ${CMAKE_SOURCE_DIR}/stratoline/src)
endif()
