# Damaged-archive scan and record report over arbitrary bytes: both walk the whole input, so every
# length, offset and count they take from it is exercised.
qv_fuzzer(qv_fuzz_zip_scan SOURCES ${CMAKE_CURRENT_LIST_DIR}/zipscan/zip_scan_fuzz.cpp LIBS qvzip)
