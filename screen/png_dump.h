// The page as a PNG picture (palette applied): for tests, debugging and the
// README's screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page.h"

// Encodes an RGB image (3 bytes per pixel, rows top to bottom) as PNG.
std::vector<uint8_t> encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb);
// Writes the page through its palette; false when the file cannot be written.
bool write_page_png(const Page& page, const std::string& path);
