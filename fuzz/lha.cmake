# The LHA library: the header reader with the stub search, each decoder, and the level-2 header writer
# fed random names (see fuzz/lha/).
qv_fuzzer(qv_fuzz_lha_headers SOURCES ${CMAKE_CURRENT_LIST_DIR}/lha/lha_headers_fuzz.cpp LIBS qvlha)
qv_fuzzer(qv_fuzz_lha_decoders SOURCES ${CMAKE_CURRENT_LIST_DIR}/lha/lha_decoders_fuzz.cpp LIBS qvlha)
qv_fuzzer(qv_fuzz_lha_header_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/lha/lha_header_writer_fuzz.cpp LIBS qvlha)
# The archive class over whole hostile files: load, test, and extract into a scratch folder.
qv_fuzzer(qv_fuzz_lha_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/lha/lha_archive_fuzz.cpp LIBS qvlha)
