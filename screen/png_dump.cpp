// PNG pictures of the page, written without a compression library: the
// image data goes into stored (uncompressed) deflate blocks, with the CRC-32
// of every chunk and the Adler-32 of the zlib stream computed here.
#include "png_dump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace {

// Table for the bytewise CRC-32 that PNG chunks carry: entry n is n run through eight shift steps
// of the reflected polynomial 0xEDB88320, built once before main.
const std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// All-ones start and final inversion, as CRC-32 requires; the table takes in one byte per step,
// low byte first.
uint32_t crc32_of(const uint8_t* data, size_t size)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = crc_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// With a starting at 1 and b at 0, empty data gives 1; reducing both modulo 65521 after each byte
// keeps each within 16 bits, so b << 16 | a packs them.
uint32_t adler32_of(const std::vector<uint8_t>& data)
{
    constexpr uint32_t modulus = 65521;
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % modulus;
        b = (b + a) % modulus;
    }
    return (b << 16) | a;
}

// PNG lengths, sizes and checksums are big-endian, most significant byte first.
void put_u32_be(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The CRC covers type and data but not the length, hence it starts at type_at; the pointer is
// taken after the inserts because inserting may reallocate.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    put_u32_be(out, uint32_t(data.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32_be(out, crc32_of(out.data() + type_at, 4 + data.size()));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw)
{
    // The zlib header for deflate; its check bits make the pair a multiple of 31 (0x7801 = 30721 =
    // 31 × 991).
    std::vector<uint8_t> out{0x78, 0x01};
    size_t at = 0;
    // A do-while, so empty input still yields one final block of length 0.
    do {
        // Example: 70000 raw bytes give blocks of 65535 and 4465 bytes, only the second marked
        // final.
        const size_t length = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);   // BFINAL, BTYPE 00
        // LEN and then its complement NLEN, each little-endian as deflate stores them, unlike the
        // PNG fields.
        out.push_back(uint8_t(length));
        out.push_back(uint8_t(length >> 8));
        out.push_back(uint8_t(~length));
        out.push_back(uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    } while (at < raw.size());
    put_u32_be(out, adler32_of(raw));
    return out;
}

}  // namespace

// Empty when a side is not positive, when the picture's bytes would pass what uint32_t counts, or
// when rgb is not width × height × 3 bytes.
std::vector<uint8_t> encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb)
{
    // PNG limits a side to 2^31 - 1; keep the whole picture well within memory sizes.
    if (width <= 0 || height <= 0 || size_t(width) > std::numeric_limits<uint32_t>::max() / 3 / size_t(height))
        return {};
    // Each row goes into the zlib data as a filter byte and then its pixels: width 2 gives 6 pixel
    // bytes and 7 raw bytes.
    const size_t row_bytes = size_t(width) * 3;
    if (rgb.size() != row_bytes * size_t(height)) return {};

    std::vector<uint8_t> raw;
    raw.reserve((row_bytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // filter: none
        const auto row = rgb.begin() + std::ptrdiff_t(row_bytes * size_t(y));
        raw.insert(raw.end(), row, row + std::ptrdiff_t(row_bytes));
    }

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32_be(header, uint32_t(width));
    put_u32_be(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", {});
    return png;
}

bool write_page_png(const Page& page, const std::string& path)
{
    if (page.pixels == nullptr) return false;
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(page.width) * size_t(page.height) * 3);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // The & 15 keeps any stored value within the 16-entry palette.
            const Rgb c = page.palette_rgb(page.get(x, y) & 15);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    const std::vector<uint8_t> png = encode_png_rgb(page.width, page.height, rgb);
    if (png.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // A failing close is counted too, since buffered bytes may fail to reach the file only then.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
