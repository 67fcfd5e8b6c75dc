# Archive window benchmark: qv_window_bench opens an archive in the archive window's list view until its
# root rows are painted, sorts and pages the flat view, and probes the main thread's stalls during the
# load and an extraction; window/run-bench.sh runs it beside qvtool list on a 100,000-member archive.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_window_bench ${CMAKE_CURRENT_LIST_DIR}/window/window_bench.cpp)
  target_link_libraries(qv_window_bench PRIVATE quova_window_widgets)
endif()

# Closing benchmark: qv_window_close_bench times the close checks over 1,000 copies of opened entries
# and a burst of frame-keeping resizes, with the main thread's worst gap (limit 50 ms).
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_window_close_bench ${CMAKE_CURRENT_LIST_DIR}/window/close_bench.cpp)
  target_link_libraries(qv_window_close_bench PRIVATE quova_window_widgets)
endif()

# One-click unzip benchmark: qv_one_click_bench unzips an archive with one click of the action pane
# beside qvtool extract, with the main thread's worst gap; window/one-click-run.sh runs it on the
# corpus's many/ tree.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_one_click_bench ${CMAKE_CURRENT_LIST_DIR}/window/one_click_bench.cpp)
  target_link_libraries(qv_one_click_bench PRIVATE quova_window_widgets)
  add_dependencies(qv_one_click_bench qvtool)
endif()

# In-place editing benchmark: qv_inplace_scan_bench times a scan of 1,000 watched copies of opened
# entries (limit 100 ms) and the main thread's worst gap while a changed copy's question is up (limit 50 ms).
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_inplace_scan_bench ${CMAKE_CURRENT_LIST_DIR}/window/inplace_scan_bench.cpp)
  target_link_libraries(qv_inplace_scan_bench PRIVATE quova_window_widgets)
endif()

# Window commands benchmark: qv_commands_bench validates every menu and toolbar item of an archive
# window with many members selected, and deletes many members through the window's delete command
# beside qvtool delete; window/commands-run.sh runs it on a 100,000-member archive.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt)
  add_executable(qv_commands_bench ${CMAKE_CURRENT_LIST_DIR}/window/commands_bench.cpp)
  target_link_libraries(qv_commands_bench PRIVATE quova_window_widgets)
  add_dependencies(qv_commands_bench qvtool)
endif()

# Action pane benchmark: qv_action_pane_bench runs Apply to All with the photo-size and watermark
# options on an archive of photos, with the main thread's worst gap (limit 50 ms); window/action-pane-run.sh
# makes the photos with ImageMagick.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/core/window/CMakeLists.txt AND TARGET quova_sharing)
  add_executable(qv_action_pane_bench ${CMAKE_CURRENT_LIST_DIR}/window/action_pane_bench.cpp)
  target_link_libraries(qv_action_pane_bench PRIVATE quova_window_widgets quova_sharing)
endif()
