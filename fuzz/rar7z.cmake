# RAR 4 / RAR 5 block-header reader on arbitrary bytes, and the 7z volume-name logic (recognising a
# first-volume name, counting on, the part number) on arbitrary names.
qv_fuzzer(qv_fuzz_rar_headers SOURCES ${CMAKE_CURRENT_LIST_DIR}/rar7z/rar_headers_fuzz.cpp LIBS qvrar)
qv_fuzzer(qv_fuzz_7z_volume_names SOURCES ${CMAKE_CURRENT_LIST_DIR}/rar7z/volume_names_fuzz.cpp LIBS qv7z)
