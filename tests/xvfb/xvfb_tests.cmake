# End-to-end tests under a private X server: every tests/xvfb/*_e2e.sh runs
# through run_under_xvfb.sh (Xvfb + evilwm) as a CTest test labelled "xvfb".
# The scripts find the programs in the environment:
#   WAVE_WINDING      the program
#   XDRIVER           the X test driver (tools/xdriver)
#   HEADLESS_PAGE     the program's pages from headless runs (tools/headless_page)
#   MESSAGE_BOX_DEMO  shows message boxes and prints the answers
#   WINDOW_DEMO       a small routine on the real runtime and window
#   TEST_OUTPUT       the folder for the picture of a failing test
#                     (NAME-ACTUAL.png)

add_executable(message_box_demo ${CMAKE_CURRENT_LIST_DIR}/message_box_demo.cpp)
target_link_libraries(message_box_demo PRIVATE screen_x11)

add_executable(window_demo ${CMAKE_CURRENT_LIST_DIR}/window_demo.cpp)
target_link_libraries(window_demo PRIVATE screen_x11 screen_png)

find_program(XVFB_PROGRAM Xvfb REQUIRED)
find_program(EVILWM_PROGRAM evilwm REQUIRED)

file(GLOB XVFB_TEST_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_e2e.sh)
foreach(script ${XVFB_TEST_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME xvfb_${name}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_under_xvfb.sh sh ${script})
  set_tests_properties(xvfb_${name} PROPERTIES
    LABELS xvfb
    TIMEOUT 120
    FIXTURES_REQUIRED test_output
    ENVIRONMENT "TEST_OUTPUT=${TEST_OUTPUT_DIR};XVFB=${XVFB_PROGRAM};EVILWM=${EVILWM_PROGRAM};WAVE_WINDING=$<TARGET_FILE:wave_winding>;XDRIVER=$<TARGET_FILE:xdriver>;HEADLESS_PAGE=$<TARGET_FILE:headless_page>;MESSAGE_BOX_DEMO=$<TARGET_FILE:message_box_demo>;WINDOW_DEMO=$<TARGET_FILE:window_demo>")
endforeach()
