# window_demo: a small routine on the real runtime and window, for the
# end-to-end test of the window (tests/xvfb/window_e2e.sh).
add_executable(window_demo ${CMAKE_CURRENT_LIST_DIR}/window_demo.cpp)
target_link_libraries(window_demo PRIVATE screen)
if(TEST xvfb_window_e2e)
  set_property(TEST xvfb_window_e2e APPEND PROPERTY ENVIRONMENT "WINDOW_DEMO=$<TARGET_FILE:window_demo>")
endif()
