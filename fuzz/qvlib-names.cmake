# Member-name safety, file-spec parsing, the two wildcard matchers, trash-info paths and stored
# strings of QvLib.
qv_fuzzer(qvlib_names_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvlib_names_fuzzer.cpp LIBS qvlib)
