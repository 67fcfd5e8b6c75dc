# Installation benchmark: qv_install_bench probes the main thread's stalls (bench/window/MainLoopProbe.h)
# while a per-user install copies an app folder and while the administrator helper's answer is awaited,
# and prints the copy's time beside cp -a of the same folder. The target: no stall over 50 ms.
if(TARGET quova_install)
  add_executable(qv_install_bench ${CMAKE_CURRENT_LIST_DIR}/install/install_bench.cpp)
  target_link_libraries(qv_install_bench PRIVATE quova_install quova_doubles)
endif()
