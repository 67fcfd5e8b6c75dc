# Deleting members of arbitrary bytes taken as an archive (see fuzz/zipchange/zip_change_fuzz.cpp): the
# local-header pass, the raw member copy and the end records over hostile headers.
qv_fuzzer(qv_fuzz_zip_change SOURCES ${CMAKE_CURRENT_LIST_DIR}/zipchange/zip_change_fuzz.cpp LIBS qvzip)
