# The MP3 engine on arbitrary bytes (see fuzz/packmp3/packmp3_fuzz.cpp): the frame parser and the
# checks behind it, the decoder of packed streams, and the round trip of every file the encoder accepts.
foreach(spec "mp3_frames;FRAMES" "mp3_unpack;UNPACK" "mp3_roundtrip;ROUNDTRIP")
  list(GET spec 0 name)
  list(GET spec 1 define)
  qv_fuzzer(qv_fuzz_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/packmp3/packmp3_fuzz.cpp LIBS qvpackmp3)
  if(TARGET qv_fuzz_${name})
    target_compile_definitions(qv_fuzz_${name} PRIVATE QV_FUZZ_${define}=1)
  endif()
endforeach()
