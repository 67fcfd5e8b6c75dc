# JPEG recompression: the JPEG parser with its scan decoder, the packed-stream decoder, and the round
# trip of everything the encoder accepts (see fuzz/jzip/jzip_fuzz.cpp).
foreach(spec "jzip_parse;PARSE" "jzip_unpack;UNPACK" "jzip_roundtrip;ROUNDTRIP")
  list(GET spec 0 name)
  list(GET spec 1 define)
  qv_fuzzer(qv_fuzz_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/jzip/jzip_fuzz.cpp
    LIBS qvjzip qvpipe_targets qvpipe_sources qvpipe)
  if(TARGET qv_fuzz_${name})
    target_compile_definitions(qv_fuzz_${name} PRIVATE QV_FUZZ_${define}=1)
  endif()
endforeach()
