# Zip reader: the end-record search with central directory parsing (a whole load), extra-field areas,
# and local headers with their data descriptors.
qv_fuzzer(qv_fuzz_zip_directory SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip/zip_directory_fuzz.cpp LIBS qvzip qvwrappers)
qv_fuzzer(qv_fuzz_zip_extra SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip/zip_extra_fuzz.cpp LIBS qvzip)
qv_fuzzer(qv_fuzz_zip_local SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip/zip_local_fuzz.cpp LIBS qvzip)
