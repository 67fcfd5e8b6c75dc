# The engine driver qvtool: a command-line tool over the engine's object interface, built into bin/ and
# linked against the shared engine, so it sees nothing but the public headers. Its tests run it on
# archives that zip and 7z make at test time.
add_executable(qvtool ${CMAKE_CURRENT_LIST_DIR}/qvtool/qvtool.cpp ${CMAKE_CURRENT_LIST_DIR}/qvtool/QvToolArgs.cpp
               ${CMAKE_CURRENT_LIST_DIR}/qvtool/QvToolHeap.cpp ${CMAKE_CURRENT_LIST_DIR}/qvtool/QvToolPaths.cpp)
target_link_libraries(qvtool PRIVATE qvengine)

qv_test(qvtool_list_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvtool/tests/qvtool_list_test.cpp)
if(TARGET qvtool_list_test)
  add_dependencies(qvtool_list_test qvtool)
endif()

# Archives qvtool writes, read back by unzip, 7z, python3's zipfile and bsdtar; Zip64 archives (a member
# over 4 GiB, 65,535 members and more); an archive replaced across file systems.
# qvtool_readonly_test: list and extract of gzip, xz, bzip2, compress, tar and 7z archives.
# qvtool_named_paths_test: the names add stores for the paths it is given, beside zip -r -y.
# qvtool_stub_test: Zip archives with bytes in front, beside unzip and python3.
# qvtool_vdisk_test: list and extract of VHD and VMDK images beside ntfscat, and of a plain folder.
# qvtool_lha_test: the list of jlha's LHA archives beside lhasa.
# qvtool_recompress_test: MP3 and JPEG members, their fallbacks and the peers' view of them.
# qvtool_dates_test: member times at the ends of every date range, beside unzip, bsdtar and 7z.
# qvtool_extract_paths_test: destinations named with "..", refused members, the modes of implied folders.
foreach(t qvtool_write_peers_test qvtool_zip64_test qvtool_write_replace_test qvtool_readonly_test
          qvtool_named_paths_test qvtool_stub_test qvtool_vdisk_test qvtool_lha_test qvtool_recompress_test
          qvtool_dates_test qvtool_extract_paths_test)
  qv_test(${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/qvtool/tests/${t}.cpp)
  if(TARGET ${t})
    add_dependencies(${t} qvtool)
  endif()
endforeach()
