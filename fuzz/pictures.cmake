# The picture tools' readers: the image codec (JPEG 2000 through OpenJPEG, the others through Qt) and
# the PDF inspection through libqpdf (see fuzz/pictures/pictures_fuzz.cpp).
if(TARGET quova_sharing)
  qv_fuzzer(qv_fuzz_pictures SOURCES ${CMAKE_CURRENT_LIST_DIR}/pictures/pictures_fuzz.cpp LIBS quova_sharing)
endif()
