# Preferences benchmark: qv_preferences_bench makes the preferences window over 1,000 desktop entries
# (the File types pop-ups filled from them) and prints its time beside the launch's time to the first
# window of the assembled application. The target: the window made in 100 ms or less.
if(TARGET quova_controller)
  add_executable(qv_preferences_bench ${CMAKE_CURRENT_LIST_DIR}/preferences/preferences_bench.cpp)
  set_target_properties(qv_preferences_bench PROPERTIES AUTOMOC ON)
  target_link_libraries(qv_preferences_bench PRIVATE quova_controller quova_preferences)
endif()
