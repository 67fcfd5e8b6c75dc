# The block-parallel bzip2 decode against the sequential one on arbitrary bytes.
qv_fuzzer(qv_fuzz_bzip2_parallel SOURCES ${CMAKE_CURRENT_LIST_DIR}/bzip2par/bzip2_parallel_fuzz.cpp LIBS qvbzip2)
