# The disk-image layers over arbitrary bytes: VHD files, VMDK descriptors, VMDK sparse extents with
# their grain tables and compressed grains, MBR partition tables, NTFS file records, INDX blocks,
# LZNT1 units and whole NTFS volumes (see fuzz/vdisk/vdisk_fuzz.cpp).
foreach(spec "vdisk_vhd;VHD" "vdisk_descriptor;DESCRIPTOR" "vdisk_sparse;SPARSE" "vdisk_mbr;MBR"
             "vdisk_ntfs_record;NTFS_RECORD" "vdisk_ntfs_index;NTFS_INDEX" "vdisk_lznt1;LZNT1"
             "vdisk_ntfs_volume;NTFS_VOLUME")
  list(GET spec 0 name)
  list(GET spec 1 define)
  qv_fuzzer(qv_fuzz_${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/vdisk/vdisk_fuzz.cpp LIBS qvvdisk)
  if(TARGET qv_fuzz_${name})
    target_compile_definitions(qv_fuzz_${name} PRIVATE QV_FUZZ_${define}=1)
  endif()
endforeach()
