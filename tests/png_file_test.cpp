// PNG files: what the writer puts in them (chunks, header, palette,
// compression), round trips through the reader, pictures written by another
// writer (tests/fixtures/), and what is refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "page.h"
#include "png_file.h"
#include "runtime.h"

namespace {

// One chunk as read_chunks splits it out: the four-letter type and the data bytes, without the
// length field or the CRC.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// PNG stores lengths and CRCs most significant byte first, so the bytes 00 00 00 0D read as 13.
uint32_t read_u32_be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Splits a PNG into its chunks, checking the signature, every chunk's CRC
// (zlib's) and that the last chunk ends the file.
std::vector<Chunk> read_chunks(const std::vector<uint8_t>& png)
{
    // The fixed eight-byte PNG signature that every file must start with.
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    EXPECT_GE(png.size(), 8u);
    // Stops here on a short buffer so the signature comparison below never reads past its end; the
    // size check above has already failed the test.
    if (png.size() < 8) return chunks;
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    size_t at = 8;
    // A chunk takes 12 + length bytes: 4 for the length, 4 for the type, the data, then 4 for the
    // CRC. The loop ends when fewer than 12 bytes remain.
    while (at + 12 <= png.size()) {
        const uint32_t length = read_u32_be(&png[at]);
        // A length reaching past the end stops the split without reading out of bounds; the check
        // that `at` equals the size then fails.
        if (at + 12 + length > png.size()) break;
        Chunk c{std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                std::vector<uint8_t>(png.begin() + long(at) + 8, png.begin() + long(at) + 8 + length)};
        // The CRC covers the type and the data but not the length, hence it starts at at + 4 and
        // spans 4 + length bytes.
        EXPECT_EQ(read_u32_be(&png[at + 8 + length]), crc32(0, &png[at + 4], 4 + length)) << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    // Holds only when the last chunk ends exactly at the end of the file, so trailing bytes or a
    // cut chunk fail here.
    EXPECT_EQ(at, png.size());
    return chunks;
}

// The chunk types in order, with runs of IDAT chunks as one.
std::string chunk_sequence(const std::vector<Chunk>& chunks)
{
    std::string sequence;
    for (const Chunk& c : chunks) {
        // "IHDR IDAT IDAT IEND" becomes "IHDR IDAT IEND", so the tests do not depend on how many
        // IDAT chunks the writer splits its data into.
        if (c.type == "IDAT" && sequence.ends_with("IDAT")) continue;
        sequence += (sequence.empty() ? "" : " ") + c.type;
    }
    return sequence;
}

// The 13 IHDR data bytes: width and height big-endian, bit depth, colour type, then compression,
// filter and interlace method, all 0.
std::vector<uint8_t> header(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type)
{
    return {uint8_t(width >> 24), uint8_t(width >> 16),  uint8_t(width >> 8),  uint8_t(width),
            uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
            bit_depth, colour_type, 0, 0, 0};
}

// Entry 13 is the same colour as entry 2, which tests that the reader keeps indexes rather than
// mapping colours back to the first matching entry.
const Rgb test_palette[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                              {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                              {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                              {255, 85, 85}, {0, 170, 0},    {255, 255, 85}, {255, 255, 255}};

TEST(PngFile, IndexedPictureRoundTrip)
{
    // An odd width: the last pixel of a row fills half a byte. Entry 13
    // repeats entry 2's colour; the indexes must come back all the same.
    const int width = 13, height = 7;
    std::vector<uint8_t> indexes(size_t(width) * height);
    // Gives each pixel an index from 0 to 15 that shifts from row to row, e.g. i = 13 gives (65 +
    // 1) % 16 = 2.
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t((i * 5 + i / 13) % 16);
    // At 4 bits per pixel a row of 13 pixels takes 7 bytes, the last holding a single pixel in its
    // high half.
    const std::vector<uint8_t> png = encode_png_indexed4(width, height, test_palette, indexes);

    const std::vector<Chunk> chunks = read_chunks(png);
    EXPECT_EQ(chunk_sequence(chunks), "IHDR PLTE IDAT IEND");
    ASSERT_GE(chunks.size(), 2u);
    // Bit depth 4 and colour type 3, a palette picture.
    EXPECT_EQ(chunks[0].data, header(width, height, 4, 3));
    std::vector<uint8_t> plte;
    // The PLTE data is the 16 entries as r, g, b triples, 48 bytes.
    for (const Rgb& c : test_palette) plte.insert(plte.end(), {c.r, c.g, c.b});
    EXPECT_EQ(chunks[1].data, plte);

    PngIndexes read;
    std::string error;
    ASSERT_TRUE(decode_png_indexes(png, read, error)) << error;
    EXPECT_EQ(read.width, uint32_t(width));
    EXPECT_EQ(read.height, uint32_t(height));
    EXPECT_EQ(read.indexes, indexes);
    EXPECT_EQ(read.palette, std::vector<Rgb>(std::begin(test_palette), std::end(test_palette)));

    PngColours colours;
    // The RGB reader expands each index through the palette, three bytes per pixel in row order.
    ASSERT_TRUE(decode_png_rgb(png, colours, error)) << error;
    ASSERT_EQ(colours.rgb.size(), indexes.size() * 3);
    for (size_t i = 0; i < indexes.size(); ++i) {
        const Rgb c = test_palette[indexes[i]];
        ASSERT_EQ(Rgb(colours.rgb[i * 3], colours.rgb[i * 3 + 1], colours.rgb[i * 3 + 2]), c) << "pixel " << i;
    }
}

TEST(PngFile, RgbPictureRoundTrip)
{
    // Wide enough that the image data needs several stored blocks and IDAT
    // chunks; a smooth picture, which compresses well.
    const int width = 200, height = 120;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y * 2);
            // Blue is 0xFF in the left half and 0 in the right, so the picture has one sharp edge
            // per row.
            p[2] = uint8_t(x < 100 ? 0xFF : 0x00);
        }
    // 120 rows of 601 bytes, 72120 in all.
    const size_t raw_size = size_t(height) * (width * 3 + 1);   // scan lines with their filter bytes

    for (const PngCompression compression : {PngCompression::best, PngCompression::none}) {
        const bool stored = compression == PngCompression::none;
        SCOPED_TRACE(stored ? "stored" : "compressed");
        const std::vector<uint8_t> png = encode_png_rgb(width, height, rgb, compression);
        const std::vector<Chunk> chunks = read_chunks(png);
        EXPECT_EQ(chunk_sequence(chunks), "IHDR IDAT IEND");
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks[0].data, header(width, height, 8, 2));
        // The last chunk, IEND, carries no data.
        EXPECT_TRUE(chunks.back().data.empty());

        PngColours read;
        std::string error;
        ASSERT_TRUE(decode_png_rgb(png, read, error)) << error;
        EXPECT_EQ(read.width, uint32_t(width));
        EXPECT_EQ(read.height, uint32_t(height));
        EXPECT_TRUE(read.rgb == rgb);

        if (stored) {
            // Unfiltered and uncompressed: every byte of the image stands in
            // the file, so the file holds at least as many of each value.
            EXPECT_GT(png.size(), raw_size);
            // The file also holds headers and block framing, so its counts may be higher but never
            // lower; 0x40 occurs as red at x = 64 and as green at y = 32.
            for (const int value : {0x00, 0xFF, 0x40})
                EXPECT_GE(std::count(png.begin(), png.end(), value), std::count(rgb.begin(), rgb.end(), value))
                    << "byte " << value;
        } else {
            // The compressed file must be under a tenth of the raw scan lines, here 7212 bytes.
            EXPECT_LT(png.size(), raw_size / 10);
        }
    }
}

TEST(PngFile, PageIsWrittenThroughItsPalette)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    // The decoded first pixel below, 00 00 55, is this background colour.
    set_colors(15, 8, 0, 3);   // entry 0 dark blue
    // Pixel (1, 0) gets index 12, which decodes as FF 55 55.
    current_page().set(1, 0, 12);
    const Page& page = current_page();
    const std::string path = (std::filesystem::temp_directory_path() / "page_png_test.png").string();
    ASSERT_TRUE(write_page_png(page, path));
    const std::vector<uint8_t> png = read_file_bytes(path);
    std::remove(path.c_str());

    const std::vector<Chunk> chunks = read_chunks(png);
    ASSERT_FALSE(chunks.empty());
    // A mode 9 page is written as a 640 × 350 picture with 4 bits per pixel and a palette.
    EXPECT_EQ(chunks[0].data, header(640, 350, 4, 3));
    EXPECT_LT(png.size(), 2000u);   // an almost empty page compresses to little

    PngColours colours;
    std::string error;
    ASSERT_TRUE(decode_png_rgb(png, colours, error)) << error;
    ASSERT_EQ(colours.rgb.size(), 640u * 350 * 3);
    EXPECT_EQ(std::vector<uint8_t>(colours.rgb.begin(), colours.rgb.begin() + 6),
              (std::vector<uint8_t>{0x00, 0x00, 0x55, 0xFF, 0x55, 0x55}));

    PngIndexes indexes;
    ASSERT_TRUE(decode_png_indexes(png, indexes, error)) << error;
    ASSERT_EQ(indexes.palette.size(), 16u);
    // The written palette is the page's current palette, including the changed entry 0.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(indexes.palette[size_t(i)], page.palette_rgb(i)) << i;
    ASSERT_EQ(indexes.indexes.size(), 640u * 350);
    for (size_t i = 0; i < indexes.indexes.size(); ++i)
        ASSERT_EQ(indexes.indexes[i], page.get_at(int(i))) << "pixel " << i;

    // A path in a directory that does not exist makes the write return false.
    EXPECT_FALSE(write_page_png(page, "/nonexistent-directory/x.png"));
}

// ---------------------------------------------------------------------------
// Pictures from another writer: tests/fixtures/make_fixtures.py, whose pixel
// formulas these are. The colours come as stored: the RGBA picture states
// gamma 1.0, and its alpha (0 at the origin) is left out.

const std::filesystem::path fixtures = std::filesystem::path(TEST_FIXTURES_DIR);

Rgb fixture_palette_entry(int i)
{
    // Example: i = 2 gives (32, 223, 74); i = 9 gives the same as i = 3, (48, 207, 111).
    const int j = i == 9 ? 3 : i;   // entry 9 repeats entry 3
    return Rgb{uint8_t(j * 16), uint8_t(255 - j * 16), uint8_t((j * 37) & 255)};
}

// The 8-bit grey the 16-bit fixture is expected to read as at (x, y); e.g. (1, 1) gives 42.
uint8_t fixture_grey16(int x, int y) { return uint8_t((x * 29 + y * 13) & 255); }

struct FixtureCase {
    const char* file;
    uint32_t width, height;
    std::function<Rgb(int x, int y)> colour;
    // Null for pictures without a palette, which read_png_indexes must refuse.
    std::function<int(int x, int y)> index;   // palette pictures only
};

TEST(PngFile, ReadsPicturesOfAnotherWriter)
{
    const FixtureCase cases[] = {
        {"palette4_interlaced.png", 13, 11, [](int x, int y) { return fixture_palette_entry((x * 3 + y * 7) % 16); },
         [](int x, int y) { return (x * 3 + y * 7) % 16; }},
        {"rgba8_filtered.png", 10, 10,
         [](int x, int y) { return Rgb{uint8_t(x * 25), uint8_t(y * 25), uint8_t((x * y * 7) & 255)}; }, nullptr},
        {"grey16_interlaced.png", 9, 7,
         [](int x, int y) { return Rgb{fixture_grey16(x, y), fixture_grey16(x, y), fixture_grey16(x, y)}; }, nullptr},
        {"grey2.png", 7, 5,
         [](int x, int y) {
             // Two-bit levels 0 to 3 scaled by 85 give 0, 85, 170 and 255; e.g. (1, 1) is level 3,
             // 255.
             const uint8_t v = uint8_t((x + 2 * y) % 4 * 85);
             return Rgb{v, v, v};
         },
         nullptr},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (fixtures / c.file).string();
        PngColours colours;
        std::string error;
        ASSERT_TRUE(read_png_rgb(path, colours, error)) << error;
        ASSERT_EQ(colours.width, c.width);
        ASSERT_EQ(colours.height, c.height);
        ASSERT_EQ(colours.rgb.size(), size_t(c.width) * c.height * 3);
        for (int y = 0; y < int(c.height); ++y)
            for (int x = 0; x < int(c.width); ++x) {
                const uint8_t* p = &colours.rgb[(size_t(y) * c.width + size_t(x)) * 3];
                ASSERT_EQ(Rgb(p[0], p[1], p[2]), c.colour(x, y)) << "pixel " << x << "," << y;
            }

        PngIndexes indexes;
        if (!c.index) {
            // A picture without a palette gives no indexes, and the error names why.
            EXPECT_FALSE(read_png_indexes(path, indexes, error));
            EXPECT_NE(error.find("not a palette picture"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(read_png_indexes(path, indexes, error)) << error;
        ASSERT_EQ(indexes.palette.size(), 16u);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(indexes.palette[size_t(i)], fixture_palette_entry(i)) << i;
        ASSERT_EQ(indexes.indexes.size(), size_t(c.width) * c.height);
        for (int y = 0; y < int(c.height); ++y)
            for (int x = 0; x < int(c.width); ++x)
                ASSERT_EQ(indexes.indexes[size_t(y) * c.width + size_t(x)], c.index(x, y)) << "pixel " << x << "," << y;
    }
}

TEST(PngFile, RefusesWhatItCannotWriteOrRead)
{
    // A 2 × 2 RGB picture needs 12 bytes; 11 are refused.
    EXPECT_TRUE(encode_png_rgb(2, 2, std::vector<uint8_t>(11)).empty());
    EXPECT_TRUE(encode_png_rgb(0, 2, {}).empty());
    // Negative sizes are refused even with 12 bytes of data.
    EXPECT_TRUE(encode_png_rgb(-2, -2, std::vector<uint8_t>(12)).empty());
    // A 3 × 2 picture needs 6 indexes; 5 are refused.
    EXPECT_TRUE(encode_png_indexed4(3, 2, test_palette, std::vector<uint8_t>(5)).empty());
    EXPECT_TRUE(encode_png_indexed4(0, 0, test_palette, {}).empty());

    const std::vector<uint8_t> good = encode_png_rgb(4, 4, std::vector<uint8_t>(48, 0x80));
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> bad_crc = good;
    // 8 signature bytes, 4 length, 4 type and 13 data bytes put the first IHDR CRC byte at offset
    // 29.
    bad_crc[29] ^= 1;   // the IHDR chunk's CRC
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"no bytes", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) / 2)},
        {"wrong CRC", bad_crc},
    };
    for (const Case& c : cases) {
        PngColours colours;
        PngIndexes indexes;
        std::string error;
        EXPECT_FALSE(decode_png_rgb(c.bytes, colours, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // Cleared so the next check sees only the index decoder's own message.
        error.clear();
        EXPECT_FALSE(decode_png_indexes(c.bytes, indexes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    PngIndexes indexes;
    std::string error;
    // A valid RGB file is still refused as a source of indexes, with this exact message.
    EXPECT_FALSE(decode_png_indexes(good, indexes, error));
    EXPECT_EQ(error, "not a palette picture");

    PngColours colours;
    EXPECT_FALSE(read_png_rgb("/nonexistent-directory/x.png", colours, error));
    // The read error names the path it could not read.
    EXPECT_EQ(error, "cannot read /nonexistent-directory/x.png");
}

}  // namespace
