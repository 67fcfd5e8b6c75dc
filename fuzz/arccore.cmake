# The archive framework's content classifier and shared extraction name helpers
# (see fuzz/arccore/arccore_fuzz.cpp).
qv_fuzzer(qv_fuzz_arccore SOURCES ${CMAKE_CURRENT_LIST_DIR}/arccore/arccore_fuzz.cpp LIBS qvarccore)
