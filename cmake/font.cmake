# The runtime's 8 x 16 font, made at build time from console fonts that
# Debian ships (package console-setup-linux): each .psf.gz is unpacked with
# gzip, font_converter (a host tool, tools/font_converter.cpp) puts the
# glyphs in code-page-437 order, and the generated font_8x16.cpp is the
# library screen_font (declared in the contract, screen/backend/font.h). The first font gives the glyphs; the second fills the
# characters that the first lacks.

set(FONT_DIRECTORY /usr/share/consolefonts CACHE PATH "Folder of the PSF console fonts")
set(FONT_NAMES Uni2-VGA16 FullGreek-VGA16)

include(${CMAKE_CURRENT_LIST_DIR}/font_files.cmake)
set(font_packed_files)
foreach(font_name ${FONT_NAMES})
  list(APPEND font_packed_files ${FONT_DIRECTORY}/${font_name}.psf.gz)
endforeach()
check_font_files(${font_packed_files})
# The same check before every build that uses the fonts: make would stop at
# a missing file with a message of its own.
add_custom_target(font_files_present
  COMMAND ${CMAKE_COMMAND} "-DFONT_FILES=${font_packed_files}" -P ${CMAKE_CURRENT_LIST_DIR}/font_files.cmake
  VERBATIM)

set(font_psf_files)
foreach(font_name ${FONT_NAMES})
  set(packed ${FONT_DIRECTORY}/${font_name}.psf.gz)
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
add_library(screen_font STATIC ${font_source})
add_dependencies(screen_font font_files_present)
