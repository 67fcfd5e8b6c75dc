# Member-name safety, file-spec parsing and the two wildcard matchers of QvLib.
qv_fuzzer(qvlib_names_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvlib_names_fuzzer.cpp LIBS qvlib)
