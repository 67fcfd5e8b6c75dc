# The read-only archive classes on arbitrary files: gzip headers and members, tar header chains (pax,
# GNU long names, sparse refusals), compress, xz streams with padding, bzip2 streams
# (see fuzz/readonly/readonly_fuzz.cpp).
foreach(spec "ro_gzip;GZIP;qvgzip" "ro_tar;TAR;qvtar" "ro_z;Z;qvzfile" "ro_xz;XZ;qvxzfile" "ro_bzip2;BZIP2;qvbzip2file")
  list(GET spec 0 name)
  list(GET spec 1 define)
  list(GET spec 2 lib)
  qv_fuzzer(qv_fuzz_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/readonly/readonly_fuzz.cpp LIBS ${lib} qvwrappers)
  if(TARGET qv_fuzz_${name})
    target_compile_definitions(qv_fuzz_${name} PRIVATE QV_FUZZ_${define}=1)
  endif()
endforeach()
