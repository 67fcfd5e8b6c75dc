# Zip extraction: a whole test run (load, encryption headers, extract pipes, checks) over an archive,
# and the target-path rules (stored-name splitting, link judgement).
qv_fuzzer(qv_fuzz_zip_test_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/zipextract/zip_test_run_fuzz.cpp LIBS qvzip)
qv_fuzzer(qv_fuzz_zip_target_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/zipextract/zip_target_path_fuzz.cpp LIBS qvzip)
