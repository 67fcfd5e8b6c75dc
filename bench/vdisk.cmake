# Disk-image benchmark: qv_vdisk_bench reads a whole disk through the layers in 1 MiB requests (or
# extracts a file of its NTFS volume); vdisk/run-bench.sh times it beside qemu-img convert -O raw and
# ntfscat on the same images and prints the ratios and the peak memory.
if(TARGET qvvdisk)
  add_executable(qv_vdisk_bench ${CMAKE_CURRENT_LIST_DIR}/vdisk/vdisk_bench.cpp)
  target_link_libraries(qv_vdisk_bench PRIVATE qvvdisk)
endif()
