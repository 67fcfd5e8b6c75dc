# The script command line's parsers: a script request as the instance socket carries it, and a
# command line split into words (see fuzz/script/script_request_fuzz.cpp).
if(TARGET quova_platform)
  qv_fuzzer(qv_fuzz_script_request SOURCES ${CMAKE_CURRENT_LIST_DIR}/script/script_request_fuzz.cpp
            ${CMAKE_SOURCE_DIR}/app/program/script/ScriptRequest.cpp LIBS quova_platform)
endif()
