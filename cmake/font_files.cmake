# The console fonts the build reads, looked for at configure time (included
# by font.cmake) and again at build time (run as a script with
# cmake -DFONT_FILES=... -P), so that a font removed after configuring gives
# the same clear message rather than make's "No rule to make target".

function(check_font_files)
  foreach(packed ${ARGN})
    if(NOT EXISTS ${packed})
      message(FATAL_ERROR
        "The console font ${packed} is missing. "
        "Install the Debian package console-setup-linux (apt-get install console-setup-linux).")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  check_font_files(${FONT_FILES})
endif()
