# Names and URL texts that reach Treeloom from clouds and stored settings (see fuzz/treeloom/names_fuzz.cpp).
qv_fuzzer(treeloom_names_fuzzer SOURCES ${CMAKE_CURRENT_LIST_DIR}/treeloom/names_fuzz.cpp LIBS treeloom)
