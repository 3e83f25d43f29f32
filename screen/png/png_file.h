// PNG files through libpng: the page as a 4-bit indexed picture with its
// palette of 16, RGB pictures (the X test driver's screenshots), and the
// reading of any PNG picture, whoever wrote it, as colours or as the colour
// indexes of a palette picture. For tests, tools and the README's
// screenshot; the program itself writes no files.
//
// Depends on page.h (header only) and libpng, so tools without the screen
// runtime may build this unit alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page.h"

// ---- Writing ----

// How a picture is written: `best` compressed as far as zlib goes, for
// pictures that are kept; `none` unfiltered in stored deflate blocks, the
// fastest, for pictures that are read back at once (each pixel's bytes
// stand in the file as they are).
enum class PngCompression { best, none };

// Colour indexes 0-15 (one byte per pixel, rows top to bottom) as a 4-bit
// indexed picture with the 16-entry palette; empty when the sizes do not fit.
std::vector<uint8_t> encode_png_indexed4(int width, int height, const Rgb (&palette)[16],
                                         const std::vector<uint8_t>& indexes);
// An RGB image (3 bytes per pixel, rows top to bottom) as an 8-bit RGB
// picture; empty when the sizes do not fit.
std::vector<uint8_t> encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb,
                                    PngCompression compression = PngCompression::best);
// The page as a 4-bit indexed picture with its palette: the colour indexes
// as they are, shown in the page's colours; false when the file cannot be
// written.
bool write_page_png(const Page& page, const std::string& path);

// ---- Reading ----
// Pictures of every bit depth, colour type and interlace, whoever wrote
// them, with their samples as stored: no gamma or colour-space conversion,
// 16-bit samples scaled to 8 bits.

// A picture as colours.
struct PngColours {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;   // 3 bytes a pixel, rows top to bottom
};
// Palette pictures come as their entries' colours, grey as equal red,
// green and blue (scaled up from fewer bits); an alpha channel or a
// transparent entry is left out. False, with the reason, when the bytes are
// not a whole PNG picture.
bool decode_png_rgb(const std::vector<uint8_t>& png, PngColours& picture, std::string& error);
bool read_png_rgb(const std::string& path, PngColours& picture, std::string& error);

// A palette picture as its colour indexes.
struct PngIndexes {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Rgb> palette;       // the PLTE entries
    std::vector<uint8_t> indexes;   // one byte a pixel, rows top to bottom
};
// The indexes as they stand in the file, whatever their bit depth, even
// where palette entries repeat a colour. False, with the reason, for a
// picture without a palette.
bool decode_png_indexes(const std::vector<uint8_t>& png, PngIndexes& picture, std::string& error);
bool read_png_indexes(const std::string& path, PngIndexes& picture, std::string& error);

// ---- Files ----

// Writes the bytes to a file; false when it cannot be written.
bool write_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> read_file_bytes(const std::string& path);
