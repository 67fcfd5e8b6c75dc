# The legacy Zip decoders (explode, unshrink, unreduce), the Unix compress decoder and the PPMd decoder
# on arbitrary bytes (see fuzz/legacy/legacy_fuzz.cpp).
foreach(spec "explode;EXPLODE;qvlegacy" "unshrink;UNSHRINK;qvlegacy" "unreduce;UNREDUCE;qvlegacy"
             "unlzc;UNLZC;qvlegacy" "ppmd;PPMD;qvppmd")
  list(GET spec 0 name)
  list(GET spec 1 define)
  list(GET spec 2 lib)
  qv_fuzzer(qv_fuzz_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/legacy/legacy_fuzz.cpp LIBS qvlegacy qvppmd)
  if(TARGET qv_fuzz_${name})
    target_compile_definitions(qv_fuzz_${name} PRIVATE QV_FUZZ_${define}=1)
  endif()
endforeach()
