# The decryption-side parsers of the Zip ciphers: strong-encryption headers, Zip AES members and
# traditional encryption headers (see fuzz/crypto/crypto_fuzz.cpp).
foreach(spec "pkw_header;PKW;qvpkwcrypt" "aes_member;AES;qvaescrypt" "std_member;STD;qvdescrypt")
  list(GET spec 0 name)
  list(GET spec 1 define)
  list(GET spec 2 lib)
  qv_fuzzer(qv_fuzz_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/crypto/crypto_fuzz.cpp LIBS ${lib} qvpipe_targets)
  if(TARGET qv_fuzz_${name})
    target_compile_definitions(qv_fuzz_${name} PRIVATE QV_FUZZ_${define}=1)
  endif()
endforeach()
