// The runtime's font: 256 glyphs of 8 x 16 in code-page-437 order, made at
// build time from Debian's console fonts (cmake/font.cmake). Bit 7 of a row
// byte is the glyph's left pixel. Read-only, any thread.
#pragma once

#include <cstdint>

extern const uint8_t font_8x16[256][16];
