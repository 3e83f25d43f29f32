// PNG pictures: a round trip through the chunks, their CRCs and the stored
// deflate blocks, and a page written through its palette.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "page.h"
#include "png/png_dump.h"
#include "runtime.h"

namespace {

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

uint32_t read_u32_be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Bit by bit, independent of the encoder's table.
uint32_t reference_crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Splits a PNG into chunks, checking the signature and every CRC.
std::vector<Chunk> read_chunks(const std::vector<uint8_t>& png)
{
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Chunk> chunks;
    EXPECT_GE(png.size(), 8u);
    if (png.size() < 8) return chunks;
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = read_u32_be(&png[at]);
        if (at + 12 + length > png.size()) break;
        Chunk c{std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                std::vector<uint8_t>(png.begin() + long(at) + 8, png.begin() + long(at) + 8 + length)};
        EXPECT_EQ(read_u32_be(&png[at + 8 + length]), reference_crc32(&png[at + 4], 4 + length)) << c.type;
        chunks.push_back(std::move(c));
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

// Undoes a zlib stream of stored blocks and checks its Adler-32.
std::vector<uint8_t> unstore(const std::vector<uint8_t>& z)
{
    std::vector<uint8_t> out;
    EXPECT_EQ(z.at(0), 0x78);
    EXPECT_EQ((z.at(0) * 256 + z.at(1)) % 31, 0);
    size_t at = 2;
    for (bool last = false; !last;) {
        last = (z.at(at) & 1) != 0;
        EXPECT_EQ(z.at(at) & 6, 0);   // stored
        const unsigned length = z.at(at + 1) | z.at(at + 2) << 8;
        const unsigned complement = z.at(at + 3) | z.at(at + 4) << 8;
        EXPECT_EQ(length ^ 0xFFFFu, complement);
        out.insert(out.end(), z.begin() + long(at) + 5, z.begin() + long(at) + 5 + length);
        at += 5 + length;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : out) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(read_u32_be(&z.at(at)), (b << 16 | a));
    EXPECT_EQ(at + 4, z.size());
    return out;
}

TEST(PngDump, RoundTripThroughChunksAndStoredBlocks)
{
    // Wide enough that the image data needs two stored blocks.
    const int width = 200, height = 120;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 3);
    const std::vector<Chunk> chunks = read_chunks(encode_png_rgb(width, height, rgb));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 200, 0, 0, 0, 120, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());

    const std::vector<uint8_t> raw = unstore(chunks[1].data);
    ASSERT_EQ(raw.size(), size_t(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        const auto row = raw.begin() + long(y) * (width * 3 + 1);
        EXPECT_EQ(row[0], 0);
        ASSERT_TRUE(std::equal(row + 1, row + 1 + width * 3, rgb.begin() + long(y) * width * 3)) << y;
    }
}

TEST(PngDump, RejectsSizesThatDoNotMatch)
{
    EXPECT_TRUE(encode_png_rgb(2, 2, std::vector<uint8_t>(11)).empty());
    EXPECT_TRUE(encode_png_rgb(0, 2, {}).empty());
    EXPECT_TRUE(encode_png_rgb(-2, -2, std::vector<uint8_t>(12)).empty());
}

TEST(PngDump, PageIsWrittenThroughItsPalette)
{
    runtime_setup();
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_colors(15, 8, 0, 3);   // entry 0 dark blue
    current_page().set(1, 0, 12);
    const std::string path = (std::filesystem::temp_directory_path() / "page_dump_test.png").string();
    ASSERT_TRUE(write_page_png(current_page(), path));
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    const std::vector<Chunk> chunks = read_chunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    const std::vector<uint8_t> raw = unstore(chunks[1].data);
    ASSERT_EQ(raw.size(), 350u * (640 * 3 + 1));
    EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 1, raw.begin() + 7),
              (std::vector<uint8_t>{0x00, 0x00, 0x55, 0xFF, 0x55, 0x55}));
    EXPECT_FALSE(write_page_png(current_page(), "/nonexistent-directory/x.png"));
}

}  // namespace
