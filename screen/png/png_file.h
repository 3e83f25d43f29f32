// PNG pictures of the page (palette applied, or its colour indexes as they
// are), and the reading of such pictures back: for tests, debugging, the X
// test driver's screenshots and the README's screenshot. No compression
// library: the image data goes into stored (uncompressed) deflate blocks.
//
// Depends only on page.h (header), so tools without the screen runtime may
// build this file alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page.h"

// Encodes an RGB image (3 bytes per pixel, rows top to bottom) as PNG; empty
// when the sizes do not fit.
std::vector<uint8_t> encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb);
// Encodes colour indexes 0-15 (one byte per pixel) as a 4-bit indexed PNG
// with the 16-entry palette; empty when the sizes do not fit.
std::vector<uint8_t> encode_png_indexed4(int width, int height, const Rgb (&palette)[16],
                                         const std::vector<uint8_t>& indexes);
// Writes the bytes to a file; false when it cannot be written.
bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Writes the page through its palette; false when the file cannot be written.
bool write_page_png(const Page& page, const std::string& path);

// A picture read back: its header and its scan lines without their filter
// bytes (only filter 0, no interlace, stored deflate blocks are read).
struct DecodedPng {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 0;
    uint8_t colour_type = 0;   // 2 RGB, 3 indexed, 6 RGBA
    std::vector<uint8_t> rows;   // height rows of row_bytes()
    size_t row_bytes() const;
};
// False, with the reason, on anything else than the form above.
bool decode_png(const std::vector<uint8_t>& png, DecodedPng& picture, std::string& error);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> read_file_bytes(const std::string& path);
