# Inflate and Inflate64 decoders on arbitrary bytes (first byte picks how the input is cut into pieces).
qv_fuzzer(qv_fuzz_inflate SOURCES ${CMAKE_CURRENT_LIST_DIR}/deflate/inflate_fuzz.cpp LIBS qvdeflate)
qv_fuzzer(qv_fuzz_inflate64 SOURCES ${CMAKE_CURRENT_LIST_DIR}/deflate/inflate_fuzz.cpp LIBS qvdeflate)
if(TARGET qv_fuzz_inflate64)
  target_compile_definitions(qv_fuzz_inflate64 PRIVATE QV_FUZZ_DEFLATE64=1)
endif()
