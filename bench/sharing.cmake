# E-mail benchmark: qv_email_bench mails a Zip archive of photos at photo size 3 through the e-mail
# operation (offscreen, recording mail composer, with the main thread's worst gap) beside the peer
# chain qvtool extract + mogrify -resize '1280x1024>' + qvtool add of the same files in the same run;
# sharing/run-bench.sh makes the photos and runs it.
if(TARGET quova_sharing)
  add_executable(qv_email_bench ${CMAKE_CURRENT_LIST_DIR}/sharing/email_bench.cpp)
  target_link_libraries(qv_email_bench PRIVATE quova_sharing quova_doubles)
  add_dependencies(qv_email_bench qvtool)
endif()

# Secure-sharing benchmark: qv_vaultsend_bench shares a folder of photos through the wizard's run at
# photo size 3 with a watermark, attached, beside cp -r + mogrify -resize '1280x1024>' + qvtool add;
# sharing/vaultsend-run.sh makes the photos and runs it.
if(TARGET quova_vaultsend)
  add_executable(qv_vaultsend_bench ${CMAKE_CURRENT_LIST_DIR}/sharing/vaultsend_bench.cpp)
  target_link_libraries(qv_vaultsend_bench PRIVATE quova_vaultsend_widgets quova_doubles)
  add_dependencies(qv_vaultsend_bench qvtool)
endif()

# Burn benchmark: qv_burn_bench burns a file into a disc image through the disc burner beside the same
# xorriso command alone, with the main thread's worst gap; sharing/burn-run.sh makes the file and runs it.
if(TARGET quova_platform)
  add_executable(qv_burn_bench ${CMAKE_CURRENT_LIST_DIR}/sharing/burn_bench.cpp)
  target_link_libraries(qv_burn_bench PRIVATE quova_platform)
endif()

# Link benchmark: qv_link_bench copies a share link of a Zip archive through the copy-link operation
# (the share folder, the upload into a local-folder account, the lookup and the link) beside cp of the
# same archive, with the main thread's worst gap; sharing/link-run.sh makes the archive and runs it.
if(TARGET quova_sharing)
  add_executable(qv_link_bench ${CMAKE_CURRENT_LIST_DIR}/sharing/link_bench.cpp)
  target_link_libraries(qv_link_bench PRIVATE quova_sharing)
endif()
