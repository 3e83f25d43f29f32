# The program's end-to-end test (tests/xvfb/program_e2e.sh) compares the
# screen with pages of headless runs made by tools/headless_page.
if(TEST xvfb_program_e2e AND EXISTS ${CMAKE_SOURCE_DIR}/tools/headless_page/CMakeLists.txt)
  set_property(TEST xvfb_program_e2e APPEND PROPERTY ENVIRONMENT "HEADLESS_PAGE=$<TARGET_FILE:headless_page>")
endif()
