# Edits and repair over arbitrary bytes: the bytes become an archive file that is repaired into a new
# archive, and, when it loads, commented, renamed and copied whole by the split, so the local-header
# pass and the raw member copy meet hostile local headers.
qv_fuzzer(qv_fuzz_zip_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/zipedit/zip_edit_fuzz.cpp LIBS qvzip)
