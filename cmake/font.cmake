# The runtime's 8 x 16 font, made at build time from console fonts that
# Debian ships (package console-setup-linux): each .psf.gz is unpacked with
# gzip, font_converter (a host tool, tools/font_converter.cpp) puts the
# glyphs in code-page-437 order, and the generated font_8x16.cpp joins the
# screen library. The first font gives the glyphs; the second fills the
# characters that the first lacks.

set(FONT_DIRECTORY /usr/share/consolefonts CACHE PATH "Folder of the PSF console fonts")
set(FONT_NAMES Uni2-VGA16 FullGreek-VGA16)

set(font_psf_files)
foreach(font_name ${FONT_NAMES})
  set(packed ${FONT_DIRECTORY}/${font_name}.psf.gz)
  if(NOT EXISTS ${packed})
    message(FATAL_ERROR
      "The console font ${packed} is missing. "
      "Install the Debian package console-setup-linux (apt-get install console-setup-linux).")
  endif()
  set(unpacked ${CMAKE_BINARY_DIR}/generated/${font_name}.psf)
  add_custom_command(
    OUTPUT ${unpacked}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND sh -c "gzip -dc '${packed}' > '${unpacked}'"
    DEPENDS ${packed}
    COMMENT "Unpacking the console font ${font_name}"
    VERBATIM)
  list(APPEND font_psf_files ${unpacked})
endforeach()

add_executable(font_converter ${CMAKE_SOURCE_DIR}/tools/font_converter.cpp)

set(font_source ${CMAKE_BINARY_DIR}/generated/font_8x16.cpp)
add_custom_command(
  OUTPUT ${font_source}
  COMMAND font_converter ${font_source} ${font_psf_files}
  DEPENDS font_converter ${font_psf_files}
  COMMENT "Making the 8 x 16 code-page-437 font"
  VERBATIM)
target_sources(screen_core PRIVATE ${font_source})
