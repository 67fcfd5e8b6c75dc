# UTF conversion in every direction, number parsing and the printf dialect of the foundation strings.
qv_fuzzer(qvlib_utf_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvlib-text/utf_fuzz.cpp LIBS qvlib)
qv_fuzzer(qvlib_number_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvlib-text/number_fuzz.cpp LIBS qvlib)
qv_fuzzer(qvlib_format_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvlib-text/format_fuzz.cpp LIBS qvlib)
