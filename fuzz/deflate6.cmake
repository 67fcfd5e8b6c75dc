# Deflate encoder round trip at every level and both types (first byte: level and type; second: copies).
qv_fuzzer(qv_fuzz_deflate_encoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/deflate6/deflate_encoder_fuzz.cpp LIBS qvdeflate)
