# The application's text parsers: the single-instance message line, strings tables and desktop-entry
# Exec lines (see fuzz/app/app_texts_fuzz.cpp).
if(TARGET quova_platform)
  qv_fuzzer(qv_fuzz_app_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/app_texts_fuzz.cpp LIBS quova_platform)
endif()
