# The analytics library's parsers: the settings file and the event data.
set(tp ${CMAKE_SOURCE_DIR}/tallyport)
qv_fuzzer(fuzz_tallyport_settings
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_tallyport_settings.cpp ${tp}/src/TpText.cpp ${tp}/src/TpSettings.cpp
    ${tp}/src/TpEventJson.cpp)
if(TARGET fuzz_tallyport_settings)
  target_include_directories(fuzz_tallyport_settings PRIVATE ${tp}/include ${tp}/src)
endif()
