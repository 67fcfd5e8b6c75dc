# The update check's feed: the cut after the reply's comment and the level-by-level read of the XML
# (see fuzz/updates/update_feed_fuzz.cpp). Built from its one source, over QtCore alone.
find_package(Qt6 COMPONENTS Core QUIET)
if(TARGET Qt6::Core)
  qv_fuzzer(qv_fuzz_update_feed SOURCES ${CMAKE_CURRENT_LIST_DIR}/updates/update_feed_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/app/core/updates/UpdateFeed.cpp LIBS Qt6::Core)
  if(TARGET qv_fuzz_update_feed)
    target_include_directories(qv_fuzz_update_feed PRIVATE ${CMAKE_SOURCE_DIR}/app)
  endif()
endif()
